/*
 * Answers the holdings query: a registered command fetches rows through the connection manager,
 * and two to_json overloads turn them into JSON, each symbol record nesting its account records.
 * The figures come ready from export_portfolio; nothing is computed here. Json keeps insertion
 * order, so the order of the assignments is the key order of the answer.
 */
#include "commands/portfolio.hpp"

#include "json/serialize.hpp"

namespace zarn::host::commands {

using json::Json;

std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source) {
  // The rows leave the callback as plain values, so the JSON is built after with_connection has
  // returned.
  return with_connection(mgr, use_user_db(source), false,
                         [](db::Connection& conn) { return export_portfolio(conn); });
}

Json to_json(const PortfolioAccountRow& row) {
  Json out = Json::object();
  out["account"] = row.account;
  out["description"] = row.description;
  // A non-finite value becomes null here; the fields below are stored as the row holds them.
  out["currentValue"] = json::number(row.current_value);
  out["quantity"] = row.quantity;
  out["lastPrice"] = row.last_price;
  out["gainLoss"] = row.gain_loss;
  out["gainLossPercent"] = row.gain_loss_percent;
  out["costBasis"] = row.cost_basis;
  out["purchasePrice"] = row.purchase_price;
  return out;
}

Json to_json(const PortfolioSymbolRow& row) {
  Json out = Json::object();
  out["symbol"] = row.symbol;
  out["description"] = row.description;
  out["category"] = row.category;
  out["totalValue"] = json::number(row.total_value);
  out["totalQuantity"] = json::number(row.total_quantity);
  out["totalCostBasis"] = json::number(row.total_cost_basis);
  out["totalGainLoss"] = json::number(row.total_gain_loss);
  out["gainLossPercent"] = json::number(row.gain_loss_percent);
  out["numAccounts"] = row.num_accounts;
  // An absent figure keeps its key and is written as null, so the record has the same keys for
  // every symbol.
  out["current_price"] = json::opt(row.current_price);
  out["trailing_pe"] = json::opt(row.trailing_pe);
  out["number_of_shares"] = json::opt(row.number_of_shares);
  out["yield_30_day_sec"] = json::opt(row.yield_30_day_sec);
  out["yield_12_month_trailing"] = json::opt(row.yield_12_month_trailing);
  out["estimatedAnnualIncome_high"] = json::number(row.estimated_annual_income_high);
  out["estimatedAnnualIncome_low"] = json::number(row.estimated_annual_income_low);
  // The lambda is needed because to_json is overloaded: its bare name could not be deduced as the
  // callable.
  out["rows"] = json::array(row.rows, [](const PortfolioAccountRow& r) { return to_json(r); });
  return out;
}

void register_portfolio_commands(dispatch::CommandTable& table) {
  // Two names for one body; the front-end calls only the first.
  for (const char* name : {"get_portfolio_data", "export_portfolio_json"}) {
    table.add({name, dispatch::Kind::Sync, {"source"}, [](dispatch::Args& a) {
                 auto& mgr = a.conn_mgr();
                 return json::array(get_portfolio_data(mgr, a.source()),
                                    [](const PortfolioSymbolRow& r) { return to_json(r); });
               }});
  }
}

}  // namespace zarn::host::commands
