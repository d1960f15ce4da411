/*
 * Declares the holdings list query and describes how its records become JSON. The two field lists
 * pair a JSON key with a member of the core's records, one for a symbol's totals and one for a
 * single account's position. They sit beside the records' namespace rather than in the core, which
 * keeps the core free of the host's JSON types.
 */
#pragma once

#include <optional>
#include <vector>

#include "zarn/core/export/portfolio.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"
#include "zarn/host/json/fields.hpp"

namespace zarn::host::commands {

// The holdings list of the database `source` selects (reading; never refused).
std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source);

// Adds the query under two names, get_portfolio_data and export_portfolio_json.
void register_portfolio_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// In the record's namespace, where the lookup of its fields finds them.
constexpr auto fields(host::json::Of<PortfolioAccountRow>) {
  using P = PortfolioAccountRow;
  // The keys are what readers of the JSON depend on; renaming a member leaves them unchanged,
  // while editing a string here changes the output.
  return std::tuple{
      host::json::field("account", &P::account),
      host::json::field("description", &P::description),
      host::json::field("currentValue", &P::current_value),
      host::json::field("quantity", &P::quantity),
      host::json::field("lastPrice", &P::last_price),
      host::json::field("gainLoss", &P::gain_loss),
      host::json::field("gainLossPercent", &P::gain_loss_percent),
      host::json::field("costBasis", &P::cost_basis),
      host::json::field("purchasePrice", &P::purchase_price),
  };
}

// Key styles are mixed on purpose of compatibility with no single rule: totalValue stands next to
// current_price, so a key cannot be derived from its member's name.
constexpr auto fields(host::json::Of<PortfolioSymbolRow>) {
  using P = PortfolioSymbolRow;
  return std::tuple{
      host::json::field("symbol", &P::symbol),
      host::json::field("description", &P::description),
      host::json::field("category", &P::category),
      host::json::field("totalValue", &P::total_value),
      host::json::field("totalQuantity", &P::total_quantity),
      host::json::field("totalCostBasis", &P::total_cost_basis),
      host::json::field("totalGainLoss", &P::total_gain_loss),
      host::json::field("gainLossPercent", &P::gain_loss_percent),
      host::json::field("numAccounts", &P::num_accounts),
      host::json::field("current_price", &P::current_price),
      host::json::field("trailing_pe", &P::trailing_pe),
      host::json::field("number_of_shares", &P::number_of_shares),
      host::json::field("yield_30_day_sec", &P::yield_30_day_sec),
      host::json::field("yield_12_month_trailing", &P::yield_12_month_trailing),
      host::json::field("estimatedAnnualIncome_high", &P::estimated_annual_income_high),
      host::json::field("estimatedAnnualIncome_low", &P::estimated_annual_income_low),
      host::json::field("rows", &P::rows),
      host::json::field("pending", &P::pending),
      host::json::field("cash", &P::cash),
  };
}

}  // namespace zarn
