/*
 * Prepares, binds, steps and resets one SQLite statement, throwing when a call other than reset
 * fails. Both the constructor and step() have the authorizer's reports collected in written_, and
 * step() then passes that list to the shared TableWrites. Parameters are bound before the first
 * step, and again only after reset().
 */
#include "zarn/core/sqlite/statement.hpp"

#include <sqlite3.h>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn::db {

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const {
  sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3* db, std::string_view sql, TableWrites& writes)
    : db_(db), writes_(&writes) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const TableWrites::AtHand at_hand(writes, written_);
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
    throw_last_error(db);
  }
  // SQLite returns OK with a null statement for empty or comment-only text, so the result code
  // alone does not catch it.
  if (raw == nullptr) throw Error("not an SQL statement", SQLITE_MISUSE, SQLITE_MISUSE);
  stmt_.reset(raw);
}

Statement& Statement::bind(std::initializer_list<Value> values) {
  int index = 1;
  for (const Value& v : values) bind_at(index++, v);
  return *this;
}

void Statement::bind_at(int index, const Value& value) {
  sqlite3_stmt* s = stmt_.get();
  const int rc = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Null>) {
          return sqlite3_bind_null(s, index);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(s, index, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(s, index, v);
        } else {
          return sqlite3_bind_text64(s, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
      },
      value);
  if (rc != SQLITE_OK) throw_last_error(db_);
}

bool Statement::step() {
  // The lambda ends the redirection as soon as the step returns, before its tables are added.
  const int rc = [&] {
    const TableWrites::AtHand at_hand(*writes_, written_);
    return sqlite3_step(stmt_.get());
  }();
  // A failed step may have written before it failed.
  writes_->add(written_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw_last_error(db_);
}

void Statement::reset() {
  // The result is dropped because it repeats the last step's failure, which step() has already
  // thrown.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

}  // namespace zarn::db
