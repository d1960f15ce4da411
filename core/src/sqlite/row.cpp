/*
 * Reads typed values from the current row of a SQLite statement and throws Error where the stored
 * type does not fit. The getters ask type() for the column's storage class, which also checks the
 * index, and hand both to a read_ function that refuses a class it does not take. The optional
 * getters turn NULL into nullopt before that step; for the plain ones NULL is a wrong type and
 * throws. The class has to be asked before the value is read, because SQLite leaves it undefined
 * after a conversion.
 */
#include "sqlite/row.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>

#include "sqlite/error.hpp"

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
  return "Null";
}

Row::Row(sqlite3_stmt* stmt) : stmt_(stmt), column_count_(sqlite3_column_count(stmt)) {}

// SQLite leaves column reads with an index out of range undefined, so this check guards the
// getters, which come through here first. With three columns, 0 to 2 pass; -1 and 3 throw.
ColumnType Row::type(int index) const {
  if (index < 0 || index >= column_count_) {
    throw Error(fmt::format("Invalid column index: {}", index));
  }
  switch (sqlite3_column_type(stmt_, index)) {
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
  // SQLite can return null for a name, and a std::string must not be built from null.
  return n ? n : "";
}

// Never returns normally, so the read functions can go on after the call as if the type matched.
void Row::invalid_type(int index) const {
  throw Error(fmt::format("Invalid column type {} at index: {}, name: {}",
                          column_type_name(type(index)), index, name(index)));
}

double Row::read_double(int index, ColumnType type) const {
  // Integers are accepted too: a stored 3 reads as 3.0. Beyond 2^53 the nearest double may differ
  // from the integer.
  if (type == ColumnType::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, index));
  if (type != ColumnType::Real) invalid_type(index);
  return sqlite3_column_double(stmt_, index);
}

std::int64_t Row::read_i64(int index, ColumnType type) const {
  if (type != ColumnType::Integer) invalid_type(index);
  return sqlite3_column_int64(stmt_, index);
}

std::int32_t Row::read_i32(int index, ColumnType type) const {
  const std::int64_t v = read_i64(index, type);
  // Compared in 64 bits, before narrowing could change the value: 2147483647 passes, 2147483648
  // throws.
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    throw Error(fmt::format("Integer {} out of range at index {}", v, index));
  }
  return static_cast<std::int32_t>(v);
}

// The view points into SQLite's own memory and ends with the statement's next step, reset or
// finalize; get_opt_text gives a copy that outlasts it.
std::string_view Row::read_text(int index, ColumnType type) const {
  if (type != ColumnType::Text) invalid_type(index);
  // Text first, then its length: the length is of the text as converted.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

double Row::get_double(int index) const {
  return read_double(index, type(index));
}

std::int64_t Row::get_i64(int index) const {
  return read_i64(index, type(index));
}

std::int32_t Row::get_i32(int index) const {
  return read_i32(index, type(index));
}

std::string_view Row::get_text_view(int index) const {
  return read_text(index, type(index));
}

std::optional<double> Row::get_opt_double(int index) const {
  const ColumnType t = type(index);
  if (t == ColumnType::Null) return std::nullopt;
  return read_double(index, t);
}

std::optional<std::int64_t> Row::get_opt_i64(int index) const {
  const ColumnType t = type(index);
  if (t == ColumnType::Null) return std::nullopt;
  return read_i64(index, t);
}

std::optional<std::int32_t> Row::get_opt_i32(int index) const {
  const ColumnType t = type(index);
  if (t == ColumnType::Null) return std::nullopt;
  return read_i32(index, t);
}

std::optional<std::string> Row::get_opt_text(int index) const {
  const auto view = get_opt_text_view(index);
  if (!view) return std::nullopt;
  return std::string(*view);
}

std::optional<std::string_view> Row::get_opt_text_view(int index) const {
  const ColumnType t = type(index);
  if (t == ColumnType::Null) return std::nullopt;
  return read_text(index, t);
}

}  // namespace zarn::db
