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

int Row::column_count() const {
  return sqlite3_column_count(stmt_);
}

void Row::check_index(int index) const {
  if (index < 0 || index >= column_count()) {
    throw Error(fmt::format("Invalid column index: {}", index));
  }
}

ColumnType Row::type(int index) const {
  check_index(index);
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
  return n ? n : "";
}

void Row::invalid_type(int index) const {
  throw Error(fmt::format("Invalid column type {} at index: {}, name: {}",
                          column_type_name(type(index)), index, name(index)));
}

double Row::get_double(int index) const {
  const ColumnType t = type(index);
  if (t == ColumnType::Integer) return static_cast<double>(sqlite3_column_int64(stmt_, index));
  if (t != ColumnType::Real) invalid_type(index);
  return sqlite3_column_double(stmt_, index);
}

std::int64_t Row::get_i64(int index) const {
  if (type(index) != ColumnType::Integer) invalid_type(index);
  return sqlite3_column_int64(stmt_, index);
}

std::int32_t Row::get_i32(int index) const {
  const std::int64_t v = get_i64(index);
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    throw Error(fmt::format("Integer {} out of range at index {}", v, index));
  }
  return static_cast<std::int32_t>(v);
}

std::string Row::get_text(int index) const {
  if (type(index) != ColumnType::Text) invalid_type(index);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::optional<double> Row::get_opt_double(int index) const {
  if (type(index) == ColumnType::Null) return std::nullopt;
  return get_double(index);
}

std::optional<std::int64_t> Row::get_opt_i64(int index) const {
  if (type(index) == ColumnType::Null) return std::nullopt;
  return get_i64(index);
}

std::optional<std::int32_t> Row::get_opt_i32(int index) const {
  if (type(index) == ColumnType::Null) return std::nullopt;
  return get_i32(index);
}

std::optional<std::string> Row::get_opt_text(int index) const {
  if (type(index) == ColumnType::Null) return std::nullopt;
  return get_text(index);
}

}  // namespace zarn::db
