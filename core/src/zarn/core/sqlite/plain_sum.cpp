#include "zarn/core/sqlite/plain_sum.hpp"

#include <sqlite3.h>

#include <cstdint>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::db {

namespace {

// Lives in the zero-filled memory SQLite keeps for one group.
struct Sum {
  double real;
  std::int64_t integer;
  bool approximate;  // a real value was added, or the integers overflowed
  bool overflow;
};

void add(sqlite3_context* ctx, int /*argc*/, sqlite3_value** argv) {
  const int type = sqlite3_value_numeric_type(argv[0]);
  if (type == SQLITE_NULL) return;
  auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
  if (sum == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (type != SQLITE_INTEGER) {
    sum->real += sqlite3_value_double(argv[0]);
    sum->approximate = true;
    return;
  }
  const std::int64_t value = sqlite3_value_int64(argv[0]);
  sum->real += static_cast<double>(value);
  if (!sum->approximate && __builtin_add_overflow(sum->integer, value, &sum->integer)) {
    sum->approximate = sum->overflow = true;
  }
}

void finish(sqlite3_context* ctx) {
  // No memory yet: no value was added, and the result stays NULL.
  const auto* sum = static_cast<const Sum*>(sqlite3_aggregate_context(ctx, 0));
  if (sum == nullptr) return;
  if (sum->overflow) {
    sqlite3_result_error(ctx, "integer overflow", -1);
  } else if (sum->approximate) {
    sqlite3_result_double(ctx, sum->real);
  } else {
    sqlite3_result_int64(ctx, sum->integer);
  }
}

}  // namespace

void use_plain_sum(sqlite3* db) {
  if (sqlite3_create_function_v2(db, "sum", 1,
                                 SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                 nullptr, add, finish, nullptr) != SQLITE_OK) {
    throw_last_error(db);
  }
}

}  // namespace zarn::db
