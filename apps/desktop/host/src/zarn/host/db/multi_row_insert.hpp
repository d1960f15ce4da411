#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zarn/core/sqlite/connection.hpp"
#include "zarn/core/sqlite/error.hpp"
#include "zarn/core/sqlite/statement.hpp"

namespace zarn::host {

// Rows go in many to a statement: starting and ending one (the cursors on the
// table and each of its indexes, the row-id sequence) costs more than storing
// a row, and an import brings tens of thousands of them.
inline constexpr std::size_t kRowsPerStatement = 100;

// "INSERT OR IGNORE ... VALUES " followed by `rows` copies of the row's values.
std::string multi_row_insert(std::string_view insert, std::string_view values, std::size_t rows);

// Inserts the rows in order, as "INSERT OR IGNORE" one after the other would:
// the first of two equal rows wins and the row ids follow the input. Returns
// how many went in (the others were ignored as duplicates). When a statement
// is refused, none of its rows went in; its rows are then tried one by one,
// so that exactly the rows before the refused one stay stored.
template <typename Row, typename BindRow>
std::int64_t insert_all(db::Connection& conn, std::string_view insert, std::string_view values,
                        int parameters, std::span<const Row* const> rows, BindRow bind_row) {
  const auto run = [&](db::Statement& stmt, std::span<const Row* const> chunk) {
    int index = 1;
    for (const Row* row : chunk) {
      bind_row(stmt, index, *row);
      index += parameters;
    }
    stmt.step();
    const int added = sqlite3_changes(conn.handle());
    stmt.reset();
    return added;
  };
  std::optional<db::Statement> full, single;
  const auto statement = [&](std::optional<db::Statement>& stmt, std::size_t size) -> auto& {
    if (!stmt) stmt.emplace(conn.prepare(multi_row_insert(insert, values, size)));
    return *stmt;
  };
  std::int64_t added = 0;
  for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
    const std::span<const Row* const> chunk =
        rows.subspan(first, std::min(kRowsPerStatement, rows.size() - first));
    std::optional<db::Statement> tail;
    db::Statement& stmt = chunk.size() == kRowsPerStatement ? statement(full, chunk.size())
                                                            : statement(tail, chunk.size());
    try {
      added += run(stmt, chunk);
    } catch (const db::Error&) {
      stmt.reset();
      if (!conn.in_transaction()) throw;
      for (const Row* row : chunk) added += run(statement(single, 1), std::span(&row, 1));
    }
  }
  return added;
}

}  // namespace zarn::host
