/*
 * Assembles an UPDATE from fixed SQL fragments, runs it to completion and reports how many rows it
 * changed.
 */
#include "zarn/core/enrichment/market_update.hpp"

#include <sqlite3.h>

#include <array>
#include <string>

namespace zarn::enrichment {

namespace {

// Indexed by the numeric value of MarketColumn, so the order must match the enum.
constexpr std::array<std::string_view, 5> kFragments = {
    "trailing_yield = ?", "yield_30_day_sec = ?", "trailing_pe = ?",
    "current_price = ?",  "number_of_shares = ?",
};

}  // namespace

int update_market_columns(db::Connection& conn, std::string_view symbol,
                          std::span<const ColumnValue> values) {
  std::string sql = "UPDATE market_data SET ";
  for (const ColumnValue& v : values) {
    sql += kFragments[static_cast<std::size_t>(v.column)];
    sql += ", ";
  }
  sql += "last_updated = CURRENT_TIMESTAMP WHERE symbol = ?";
  db::Statement stmt = conn.prepare(sql);
  // SQLite numbers placeholders from 1: with two values they take 1 and 2, and the symbol takes 3.
  int index = 1;
  for (const ColumnValue& v : values) stmt.bind_at(index++, v.value);
  stmt.bind_at(index, symbol);
  while (stmt.step()) {
  }
  return sqlite3_changes(conn.handle());
}

}  // namespace zarn::enrichment
