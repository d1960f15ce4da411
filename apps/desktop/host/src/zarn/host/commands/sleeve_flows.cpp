/*
 * Splits the change in each sleeve's value between sampled dates into purchases, sales, cash
 * movement and what is left over as market impact. Two queries take the dates as one JSON array
 * and fill two grids indexed by date position and sleeve position. The loop at the end then pairs
 * neighbouring dates, settles the figures per sleeve and adds them up for the portfolio. The grids
 * and the sleeve list share one order, so an index means the same sleeve throughout.
 */
#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "zarn/core/holding_cost.hpp"
#include "zarn/host/commands/sleeves.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// Each sampled date's value of every sleeve's members, and of those of them
// that are cash (the broker's sweep), by the rule the cost-basis return
// counts cash by: money swept in or out is a flow, never a market move.
std::string values_at_dates_sql() {
  return fmt::format(
      "SELECT d.key, ss.sleeve_id, SUM(hh.total_value), "
      "SUM(CASE WHEN {} THEN hh.total_value ELSE 0 END) "
      "FROM json_each(?1) d JOIN portfolio_snapshots ps ON ps.snapshot_date = d.value "
      "JOIN holding_history hh ON hh.snapshot_id = ps.snapshot_id "
      "JOIN sleeve_symbols ss ON ss.symbol = hh.symbol GROUP BY d.key, ss.sleeve_id",
      fmt::format(kCashPositionSql, "hh.symbol"));
}

// What each sleeve bought and sold after a period's first date, up to and on
// its second (dates compared as text), by the first date's position.
constexpr std::string_view kTradedInPeriods =
    "WITH periods(k, a, b) AS (SELECT key, value, LEAD(value) OVER (ORDER BY key) "
    "FROM json_each(?1)) "
    "SELECT p.k, ss.sleeve_id, t.action_type, SUM(ABS(t.quantity) * t.price) "
    "FROM periods p JOIN sleeve_symbols ss "
    "JOIN transactions t ON t.symbol = ss.symbol AND t.order_date > p.a AND t.order_date <= p.b "
    "WHERE p.b IS NOT NULL AND t.action_type IN ('BUY', 'SELL') "
    "GROUP BY p.k, ss.sleeve_id, t.action_type";

struct AtDate {
  double value = 0;
  double cash = 0;
};

struct Traded {
  double buys = 0;
  double sells = 0;
};

// Market impact is the remainder, so the other figures must be filled in first. A start of 1000,
// an end of 1250, buys of 200, sells of 50 and a cash flow of 20 leave 1250 - 1000 - 200 + 50 - 20
// = 80.
void settle(FlowFigures& f) {
  f.market_impact = f.end_value - f.start_value - f.net_buys + f.net_sells - f.cash_flow;
}

}  // namespace

std::vector<SleeveFlowPeriod> get_sleeve_flows(ConnectionManager& mgr,
                                               const std::vector<std::string>& dates,
                                               std::optional<DataSource> source) {
  // A period needs two dates; one date or none gives an empty answer without opening a connection.
  if (dates.size() < 2) return {};
  const std::string sample = json::text(dates);
  return with_connection(mgr, source, Access::Read, [&](db::Connection& conn) {
    const Sleeves sleeves = export_sleeves(conn);
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < sleeves.size(); ++i) position.emplace(sleeves[i].sleeve_id, i);
    const auto grid = [&]<typename T>(T) {
      return std::vector<std::vector<T>>(dates.size(), std::vector<T>(sleeves.size()));
    };
    // Cells start at zero and the queries return no row for a sleeve without holdings or trades,
    // so such a sleeve reads as 0.
    auto at_date = grid(AtDate{});
    auto traded = grid(Traded{});
    conn.for_each_row(values_at_dates_sql(), {sample}, [&](const db::Row& r) {
      at_date[r.get_i64(0)][position.at(r.get_text(1))] = {r.get_opt_double(2).value_or(0),
                                                           r.get_opt_double(3).value_or(0)};
    });
    conn.for_each_row(kTradedInPeriods, {sample}, [&](const db::Row& r) {
      // Plain assignment is enough because the query groups by period, sleeve and side, which
      // gives one row per cell and side.
      Traded& t = traded[r.get_i64(0)][position.at(r.get_text(1))];
      (r.get_text_view(2) == "BUY" ? t.buys : t.sells) = r.get_opt_double(3).value_or(0);
    });

    std::vector<SleeveFlowPeriod> periods;
    // Three dates make two periods: the first with the second, the second with the third.
    for (std::size_t k = 0; k + 1 < dates.size(); ++k) {
      SleeveFlowPeriod& period = periods.emplace_back();
      period.date_a = dates[k];
      period.date_b = dates[k + 1];
      FlowFigures& sum = period.portfolio;
      for (std::size_t i = 0; i < sleeves.size(); ++i) {
        const AtDate& a = at_date[k][i];
        const AtDate& b = at_date[k + 1][i];
        FlowFigures f{.start_value = a.value,
                      .end_value = b.value,
                      .net_buys = traded[k][i].buys,
                      .net_sells = traded[k][i].sells,
                      .cash_flow = b.cash - a.cash};
        settle(f);
        // The last value marks a sleeve that was worth nothing at the start and holds something at
        // the end.
        period.sleeves.push_back(
            {sleeves[i].sleeve_id, sleeves[i].name, f, f.start_value == 0 && f.end_value > 0});
        sum.start_value += f.start_value;
        sum.end_value += f.end_value;
        sum.net_buys += f.net_buys;
        sum.net_sells += f.net_sells;
        sum.cash_flow += f.cash_flow;
      }
      // Settled from the summed parts, which equals the sum of the sleeves' impacts. Holdings
      // outside the sleeves are not part of these totals.
      settle(sum);
    }
    return periods;
  });
}

}  // namespace zarn::host::commands
