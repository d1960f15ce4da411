#include "zarn/host/commands/portfolio.hpp"

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read,
                         [](db::Connection& conn) { return export_portfolio(conn); });
}

void register_portfolio_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // Two names for one body; the front-end calls only the first.
  for (const char* name : {"get_portfolio_data", "export_portfolio_json"}) {
    table.add(command(name, Kind::Sync, params(source), [](Db db, MaybeSource source) {
      return get_portfolio_data(db.mgr, source);
    }));
  }
}

}  // namespace zarn::host::commands

namespace zarn {

void write(host::json::Writer& w, const PortfolioAccountRow& row) {
  host::json::Object out(w);
  out.field("account", row.account);
  out.field("description", row.description);
  out.field("currentValue", row.current_value);
  out.field("quantity", row.quantity);
  out.field("lastPrice", row.last_price);
  out.field("gainLoss", row.gain_loss);
  out.field("gainLossPercent", row.gain_loss_percent);
  out.field("costBasis", row.cost_basis);
  out.field("purchasePrice", row.purchase_price);
}

void write(host::json::Writer& w, const PortfolioSymbolRow& row) {
  host::json::Object out(w);
  out.field("symbol", row.symbol);
  out.field("description", row.description);
  out.field("category", row.category);
  out.field("totalValue", row.total_value);
  out.field("totalQuantity", row.total_quantity);
  out.field("totalCostBasis", row.total_cost_basis);
  out.field("totalGainLoss", row.total_gain_loss);
  out.field("gainLossPercent", row.gain_loss_percent);
  out.field("numAccounts", row.num_accounts);
  out.field("current_price", row.current_price);
  out.field("trailing_pe", row.trailing_pe);
  out.field("number_of_shares", row.number_of_shares);
  out.field("yield_30_day_sec", row.yield_30_day_sec);
  out.field("yield_12_month_trailing", row.yield_12_month_trailing);
  out.field("estimatedAnnualIncome_high", row.estimated_annual_income_high);
  out.field("estimatedAnnualIncome_low", row.estimated_annual_income_low);
  out.field("rows", row.rows);
}

}  // namespace zarn
