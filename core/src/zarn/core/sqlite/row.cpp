/*
 * Reads columns of the row a statement stands on, strictly: a value of the wrong storage class
 * throws Error where SQLite itself would convert it. Each typed getter fetches its cell once
 * through cell(), which checks the index, and passes it to a read_* helper that checks the type
 * before taking the value. The optional getters go through read_opt, which turns NULL into an
 * absent value first. Text views point into SQLite's memory, so they must be used or copied before
 * the statement is stepped, reset or finalised.
 */
#include "zarn/core/sqlite/row.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>

#include "zarn/core/sqlite/error.hpp"

namespace zarn::db {

const char* column_type_name(ColumnType type) {
  switch (type) {
    case ColumnType::Integer:
      return "Integer";
    case ColumnType::Real:
      return "Real";
    case ColumnType::Text:
      return "Text";
    case ColumnType::Blob:
      return "Blob";
    case ColumnType::Null:
      return "Null";
  }
  // Reached only by a value outside the enumerators, which would otherwise run off the end of the
  // function.
  return "Null";
}

Row::Row(sqlite3_stmt* stmt) : stmt_(stmt), column_count_(sqlite3_column_count(stmt)) {}

// The value is read with the sqlite3_value_* calls, each a plain read of the
// column's cell, instead of one sqlite3_column_* call (and its locking) per
// question: the connection is only ever used by one thread at a time.
sqlite3_value* Row::cell(int index) const {
  // SQLite leaves the result for an out-of-range column undefined; with 3 columns, 0 to 2 pass and
  // 3 throws.
  if (index < 0 || index >= column_count_) {
    throw Error(fmt::format("Invalid column index: {}", index));
  }
  return sqlite3_column_value(stmt_, index);
}

ColumnType Row::type(int index) const {
  return type_of(cell(index));
}

ColumnType Row::type_of(sqlite3_value* cell) {
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
      return ColumnType::Integer;
    case SQLITE_FLOAT:
      return ColumnType::Real;
    case SQLITE_TEXT:
      return ColumnType::Text;
    case SQLITE_BLOB:
      return ColumnType::Blob;
    default:
      return ColumnType::Null;
  }
}

std::string Row::name(int index) const {
  const char* n = sqlite3_column_name(stmt_, index);
  // SQLite returns a null pointer when memory for the name runs out, and a std::string must not be
  // built from one.
  return n ? n : "";
}

// Leaves only by throwing, so the read_* helpers carry on past their check only with the right
// type.
void Row::invalid_type(int index) const {
  throw Error(fmt::format("Invalid column type {} at index: {}, name: {}",
                          column_type_name(type(index)), index, name(index)));
}

double Row::read_double(int index, sqlite3_value* cell) const {
  const ColumnType t = type_of(cell);
  // The one conversion allowed: a stored 250 reads as 250.0, though integers beyond 2^53 may be
  // rounded.
  if (t == ColumnType::Integer) return static_cast<double>(sqlite3_value_int64(cell));
  if (t != ColumnType::Real) invalid_type(index);
  return sqlite3_value_double(cell);
}

std::int64_t Row::read_i64(int index, sqlite3_value* cell) const {
  if (type_of(cell) != ColumnType::Integer) invalid_type(index);
  return sqlite3_value_int64(cell);
}

std::int32_t Row::read_i32(int index, sqlite3_value* cell) const {
  const std::int64_t v = read_i64(index, cell);
  // Checked before narrowing: 2147483648 throws instead of wrapping to a negative number.
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    throw Error(fmt::format("Integer {} out of range at index {}", v, index));
  }
  return static_cast<std::int32_t>(v);
}

std::string_view Row::read_text(int index, sqlite3_value* cell) const {
  if (type_of(cell) != ColumnType::Text) invalid_type(index);
  // Text first, then its length: the length is of the text as converted.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
  // Taking the length from SQLite keeps text with an embedded NUL whole.
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(cell))};
}

double Row::get_double(int index) const {
  return read_double(index, cell(index));
}

std::int64_t Row::get_i64(int index) const {
  return read_i64(index, cell(index));
}

std::int32_t Row::get_i32(int index) const {
  return read_i32(index, cell(index));
}

std::string_view Row::get_text_view(int index) const {
  return read_text(index, cell(index));
}

// An absent value for NULL, else the strict read.
template <typename T, typename Read>
std::optional<T> Row::read_opt(int index, Read read) const {
  // Fetched before the NULL test, so a bad index throws here too and never passes for an absent
  // value.
  sqlite3_value* c = cell(index);
  if (type_of(c) == ColumnType::Null) return std::nullopt;
  return (this->*read)(index, c);
}

std::optional<double> Row::get_opt_double(int index) const {
  return read_opt<double>(index, &Row::read_double);
}

std::optional<std::int64_t> Row::get_opt_i64(int index) const {
  return read_opt<std::int64_t>(index, &Row::read_i64);
}

std::optional<std::int32_t> Row::get_opt_i32(int index) const {
  return read_opt<std::int32_t>(index, &Row::read_i32);
}

std::optional<std::string> Row::get_opt_text(int index) const {
  const auto view = get_opt_text_view(index);
  if (!view) return std::nullopt;
  // The copy outlives the row, unlike the view.
  return std::string(*view);
}

std::optional<std::string_view> Row::get_opt_text_view(int index) const {
  return read_opt<std::string_view>(index, &Row::read_text);
}

}  // namespace zarn::db
