/*
 * Builds the list of sleeves for export, each with its totals, its share of the portfolio and its
 * member symbols. summary_sql makes one query over the sleeve_summary view, taking the view's
 * value and order but working out cost and percent itself. export_sleeves steps through that query
 * and, for each row, runs member_symbols as a second query on the same connection.
 */
#include "zarn/core/export/sleeves.hpp"

#include <fmt/format.h>

#include "zarn/core/error.hpp"
#include "zarn/core/holding_cost.hpp"
#include "zarn/core/pending_activity.hpp"

namespace zarn {

namespace {

// A share of the portfolio's total as the screens show it, the pending line
// included; the cost counts a cash position at its value, as every return does.
std::string summary_sql() {
  const std::string total = fmt::format("(SELECT SUM(total_value) FROM portfolio_summary WHERE {})",
                                        kListedRowsCondition);
  // Summed here because the view's total_cost_basis takes cash at its stored cost. A sleeve with
  // 600 in cash and a fund that cost 400 gives 1000; COALESCE gives a sleeve without members 0.
  const std::string cost = fmt::format(
      "(SELECT COALESCE(SUM(CASE WHEN {} THEN p.total_value ELSE p.total_cost_basis END), 0) "
      "FROM sleeve_symbols m JOIN portfolio_summary p ON p.symbol = m.symbol "
      "WHERE m.sleeve_id = sleeve_summary.sleeve_id)",
      fmt::format(kCashPositionSql, "p.symbol"));
  // With a total of 8000, a sleeve worth 2000 shows 25. With no listed rows the total is NULL, so
  // the test is not true and the share is 0.
  return fmt::format(
      "SELECT sleeve_id, name, role, notes_markdown, display_order, symbol_count, total_value, "
      "{1}, CASE WHEN {0} > 0 THEN ROUND(total_value / {0} * 100, 2) ELSE 0 END, "
      "created_at, updated_at FROM sleeve_summary",
      total, cost);
}

std::vector<std::string> member_symbols(db::Connection& conn, const std::string& sleeve_id) {
  return conn.query_all<std::string>(
      "SELECT symbol FROM sleeve_symbols WHERE sleeve_id = ?1 ORDER BY symbol", {sleeve_id},
      [](const db::Row& r) { return r.get_text(0); });
}

}  // namespace

std::vector<SleeveSummary> export_sleeves(db::Connection& conn) {
  return translate_db_errors([&] {
    db::Statement stmt = conn.prepare(summary_sql());
    std::vector<SleeveSummary> out;
    while (stmt.step()) {
      const db::Row r = stmt.row();
      SleeveSummary s;
      s.sleeve_id = r.get_text(0);
      s.symbols = member_symbols(conn, s.sleeve_id);
      s.name = r.get_text(1);
      s.role = r.get_opt_text(2);
      s.notes_markdown = r.get_opt_text(3);
      s.display_order = r.get_opt_i64(4).value_or(0);
      s.symbol_count = r.get_opt_i64(5).value_or(0);
      s.total_value = r.get_opt_double(6).value_or(0.0);
      s.total_cost_basis = r.get_opt_double(7).value_or(0.0);
      s.percent_of_portfolio = r.get_opt_double(8).value_or(0.0);
      s.created_at = r.get_opt_text(9).value_or("");
      s.updated_at = r.get_opt_text(10).value_or("");
      out.push_back(std::move(s));
    }
    return out;
  });
}

}  // namespace zarn
