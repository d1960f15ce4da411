#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;
struct sqlite3_value;

namespace zarn::db {

enum class ColumnType { Integer, Real, Text, Blob, Null };

// Strict reads of the current row: a column is only read as the storage
// class it holds (an integer may be read as a double), anything else fails
// with a message naming the column.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt);

  ColumnType type(int index) const;
  std::string name(int index) const;
  int column_count() const { return column_count_; }

  double get_double(int index) const;
  std::int64_t get_i64(int index) const;
  std::int32_t get_i32(int index) const;
  std::string get_text(int index) const { return std::string(get_text_view(index)); }
  // The text as SQLite holds it: valid until the statement steps again, is
  // reset or is finalised. For values that are only passed on.
  std::string_view get_text_view(int index) const;
  bool get_bool(int index) const { return get_i64(index) != 0; }

  std::optional<double> get_opt_double(int index) const;
  std::optional<std::int64_t> get_opt_i64(int index) const;
  std::optional<std::int32_t> get_opt_i32(int index) const;
  std::optional<std::string> get_opt_text(int index) const;
  std::optional<std::string_view> get_opt_text_view(int index) const;

 private:
  [[noreturn]] void invalid_type(int index) const;
  sqlite3_value* cell(int index) const;
  static ColumnType type_of(sqlite3_value* cell);
  // The strict reads of the cell of column `index`.
  double read_double(int index, sqlite3_value* cell) const;
  std::int64_t read_i64(int index, sqlite3_value* cell) const;
  std::int32_t read_i32(int index, sqlite3_value* cell) const;
  std::string_view read_text(int index, sqlite3_value* cell) const;
  template <typename T, typename Read>
  std::optional<T> read_opt(int index, Read read) const;

  sqlite3_stmt* stmt_;
  int column_count_;
};

const char* column_type_name(ColumnType type);

}  // namespace zarn::db
