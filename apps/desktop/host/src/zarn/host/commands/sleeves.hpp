#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/core/export/sleeves.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// The trades of one day, symbol and side, all accounts together.
struct SleeveTransaction {
  std::string order_date;
  std::string symbol;
  std::string action_type;
  double net_quantity = 0;        // sum of absolute quantities
  double weighted_avg_price = 0;  // by absolute quantity
  std::int32_t num_orders = 0;
};

struct SleeveValuePoint {
  std::string snapshot_date;
  double total_value = 0;
};

struct SleeveSymbolValuePoint {
  std::string snapshot_date;
  std::string symbol;
  double total_value = 0;
};

struct SleevePerformancePoint {
  std::string snapshot_date;
  double total_value = 0;
  double total_cost_basis = 0;
  std::optional<double> gain_loss_percent;  // absent without a positive cost basis
  std::int32_t is_approximate = 0;
};

// One sleeve's change between two snapshot dates, split into its causes.
struct FlowFigures {
  double start_value = 0;
  double end_value = 0;
  double net_buys = 0;
  double net_sells = 0;
  double cash_flow = 0;  // change of the money-market holdings
  double market_impact = 0;
};

struct SleeveFlow {
  std::string sleeve_id;
  std::string name;
  FlowFigures figures;
  bool is_new = false;  // worth nothing at the start, something at the end
};

// The period between two neighbouring dates of a sample: each sleeve's
// figures and all sleeves' together.
struct SleeveFlowPeriod {
  std::string date_a;
  std::string date_b;
  std::vector<SleeveFlow> sleeves;
  FlowFigures portfolio;
};

using Sleeves = std::vector<SleeveSummary>;

// The writers refuse the demo database and answer with the whole list after
// their change. Ids and symbols are used as sent; names are trimmed.
Sleeves get_sleeves(ConnectionManager& mgr, std::optional<DataSource> source);
Sleeves create_sleeve(ConnectionManager& mgr, std::string_view sleeve_id, std::string_view name,
                      const std::optional<std::string>& role,
                      const std::optional<std::string>& notes_markdown,
                      std::optional<DataSource> source);
// Only the fields given are written; an empty name writes nothing at all.
Sleeves update_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                      const std::optional<std::string>& name,
                      const std::optional<std::string>& role,
                      const std::optional<std::string>& notes_markdown,
                      std::optional<DataSource> source);
Sleeves delete_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                      std::optional<DataSource> source);
// Each id gets its position in the list; sleeves not listed keep theirs.
Sleeves reorder_sleeves(ConnectionManager& mgr, const std::vector<std::string>& sleeve_ids,
                        std::optional<DataSource> source);
// A symbol belongs to one sleeve at most: adding it moves it.
Sleeves add_symbol_to_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                             std::string_view symbol, std::optional<DataSource> source);
Sleeves remove_symbol_from_sleeve(ConnectionManager& mgr, std::string_view sleeve_id,
                                  std::string_view symbol, std::optional<DataSource> source);

// The histories apply the sleeve's current members to every snapshot. With
// `days`, only snapshots dated on or after `today` (UTC) minus that many days.
std::vector<SleeveTransaction> get_sleeve_transactions(ConnectionManager& mgr,
                                                       std::string_view sleeve_id,
                                                       std::optional<DataSource> source);
// The grouped trades dated on a snapshot's date: the ones a chart over the
// snapshots can show.
std::vector<SleeveTransaction> get_sleeve_snapshot_trades(ConnectionManager& mgr,
                                                          std::string_view sleeve_id,
                                                          std::optional<DataSource> source);
// One period per pair of neighbouring dates, in the order given.
std::vector<SleeveFlowPeriod> get_sleeve_flows(ConnectionManager& mgr,
                                               const std::vector<std::string>& dates,
                                               std::optional<DataSource> source);
std::vector<SleeveValuePoint> get_sleeve_value_history(ConnectionManager& mgr,
                                                       std::string_view sleeve_id,
                                                       std::optional<std::int32_t> days,
                                                       std::optional<DataSource> source,
                                                       text::Date today);
std::vector<SleeveSymbolValuePoint> get_sleeve_symbol_history(ConnectionManager& mgr,
                                                              std::string_view sleeve_id,
                                                              std::optional<DataSource> source);
// The symbol history of the three members worth most at their latest
// snapshot (ties in the order first met): the member lines of a sleeve chart.
std::vector<SleeveSymbolValuePoint> get_sleeve_top_member_history(ConnectionManager& mgr,
                                                                  std::string_view sleeve_id,
                                                                  std::optional<DataSource> source);
std::vector<SleevePerformancePoint> get_sleeve_performance_history(ConnectionManager& mgr,
                                                                   std::string_view sleeve_id,
                                                                   std::optional<std::int32_t> days,
                                                                   std::optional<DataSource> source,
                                                                   text::Date today);

constexpr auto fields(json::Of<SleeveTransaction>) {
  using S = SleeveTransaction;
  return std::tuple{
      json::field("order_date", &S::order_date),
      json::field("symbol", &S::symbol),
      json::field("action_type", &S::action_type),
      json::field("net_quantity", &S::net_quantity),
      json::field("weighted_avg_price", &S::weighted_avg_price),
      json::field("num_orders", &S::num_orders),
  };
}

constexpr auto fields(json::Of<SleeveValuePoint>) {
  using S = SleeveValuePoint;
  return std::tuple{
      json::field("snapshotDate", &S::snapshot_date),
      json::field("totalValue", &S::total_value),
  };
}

constexpr auto fields(json::Of<SleeveSymbolValuePoint>) {
  using S = SleeveSymbolValuePoint;
  return std::tuple{
      json::field("snapshotDate", &S::snapshot_date),
      json::field("symbol", &S::symbol),
      json::field("totalValue", &S::total_value),
  };
}

constexpr auto fields(json::Of<SleevePerformancePoint>) {
  using S = SleevePerformancePoint;
  return std::tuple{
      json::field("snapshotDate", &S::snapshot_date),
      json::field("totalValue", &S::total_value),
      json::field("totalCostBasis", &S::total_cost_basis),
      json::field("gainLossPercent", &S::gain_loss_percent),
      json::field("isApproximate", &S::is_approximate),
  };
}

constexpr auto fields(json::Of<FlowFigures>) {
  using F = FlowFigures;
  return std::tuple{
      json::field("startValue", &F::start_value), json::field("endValue", &F::end_value),
      json::field("netBuys", &F::net_buys),       json::field("netSells", &F::net_sells),
      json::field("cashFlow", &F::cash_flow),     json::field("marketImpact", &F::market_impact),
  };
}

constexpr auto fields(json::Of<SleeveFlow>) {
  using S = SleeveFlow;
  return std::tuple{
      json::field("sleeveId", &S::sleeve_id),
      json::field("name", &S::name),
      json::field("figures", &S::figures),
      json::field("isNew", &S::is_new),
  };
}

constexpr auto fields(json::Of<SleeveFlowPeriod>) {
  using P = SleeveFlowPeriod;
  return std::tuple{
      json::field("dateA", &P::date_a),
      json::field("dateB", &P::date_b),
      json::field("sleeves", &P::sleeves),
      json::field("portfolio", &P::portfolio),
  };
}

void register_sleeves_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// In the record's namespace, where the lookup of its fields finds them.
constexpr auto fields(host::json::Of<SleeveSummary>) {
  using S = SleeveSummary;
  return std::tuple{
      host::json::field("sleeveId", &S::sleeve_id),
      host::json::field("name", &S::name),
      host::json::field("role", &S::role),
      host::json::field("notesMarkdown", &S::notes_markdown),
      host::json::field("displayOrder", &S::display_order),
      host::json::field("symbolCount", &S::symbol_count),
      host::json::field("totalValue", &S::total_value),
      host::json::field("totalCostBasis", &S::total_cost_basis),
      host::json::field("percentOfPortfolio", &S::percent_of_portfolio),
      host::json::field("symbols", &S::symbols),
      host::json::field("createdAt", &S::created_at),
      host::json::field("updatedAt", &S::updated_at),
  };
}

}  // namespace zarn
