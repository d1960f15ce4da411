/*
 * Builds one call for each write command, with arguments that fit the portfolio the caller has
 * open. It first writes the CSV files the imports need, then makes two real changes through
 * `caller`, a spare category and a backup, and then asks the program for the ids and proposals the
 * calls refer to. The returned calls are not run here. They do not form a sequence: several delete
 * or rename the same record, so one may take away what another needs.
 */
#include "zarn/testkit/write_calls.hpp"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

#include "zarn/testkit/broker_files.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"

namespace zarn::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The stream is a temporary, so the file is flushed and closed before the path is returned and a
// command can open it. Binary mode keeps the line ends as written.
fs::path write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The first record of `list` whose `key` is `value`.
Json first_with(const Json& list, const char* key, const Json& value) {
  // Values are compared as JSON, so the number 1 does not match the text "1". Each record up to
  // the match must have `key`, since a const lookup cannot add it.
  for (const Json& item : list) {
    if (item[key] == value) return item;
  }
  throw std::runtime_error(fmt::format("no record with {} = {}", key, value.dump()));
}

}  // namespace

// The folder `files` must exist, as the plain file writes do not create it. The shape must give at
// least three symbols, as `symbols[2]` is used below.
std::vector<CommandCall> write_calls(CommandCaller& caller, const PortfolioShape& shape,
                                     text::Date last_day, const fs::path& files) {
  const std::vector<std::string> symbols = portfolio_symbols(shape);
  const std::string& traded = symbols[1];
  const std::string account = portfolio_account_id(0);
  // The day after the generated data ends, so the imports bring a new day instead of repeating a
  // stored one: 28 June gives 29 June.
  const text::Date next_day = text::add_days(last_day, 1);

  // A single position of 12 * 101.25 = 1215 against a cost of 900, in an account and a symbol the
  // portfolio already has.
  const std::vector<PositionRow> positions{{.account_id = account,
                                            .account_name = "Individual",
                                            .symbol = traded,
                                            .description = traded + " COMMON STOCK",
                                            .quantity = 12,
                                            .last_price = 101.25,
                                            .cost_basis = 900}};
  const fs::path positions_file =
      write_positions_file(files, next_day, positions, noon_utc(next_day));
  // The purchase's figures agree: 2 * 101.25 = 202.5, negative because the money leaves the
  // account. It settles a day after the trade, the deposit on the same day.
  const std::vector<HistoryRow> history{{.run_date = next_day,
                                         .action = "YOU BOUGHT " + traded + " (Cash)",
                                         .symbol = traded,
                                         .description = traded + " COMMON STOCK",
                                         .price = 101.25,
                                         .quantity = 2,
                                         .amount = -202.5,
                                         .settlement_date = text::add_days(next_day, 1)},
                                        // A deposit: the history import records it as a cash flow.
                                        {.run_date = next_day,
                                         .action = "Electronic Funds Transfer Received (Cash)",
                                         .description = "No Description",
                                         .amount = 750,
                                         .cash_balance = 10000,
                                         .settlement_date = next_day}};
  const fs::path history_file = write_history_file(files, account, history);
  // Both lookup files hold one row, for the traded symbol, so the imports have a known symbol to
  // update. Percent and dollar signs are left in, so the import has to parse them.
  const fs::path yields =
      write_text(files / "yields.csv", "Symbol,Description,30-day SEC yield,12-month yield\n" +
                                           traded + ",T,1.5%,2.5%\n");
  const fs::path lookup = write_text(files / "lookup.csv",
                                     "Symbol,Description,Category,number_of_shares,PE(TTM),"
                                     "Yield (TTM),current_price\n" +
                                         traded + ",T,Value,1,2,3%,$104.00\n");
  // A category no symbol is in, which can be deleted.
  caller.call("create_category", {{"name", "Unused"}});
  // The backup is taken after the spare category is made, so restoring it brings that category
  // back too.
  caller.call("backup_database", {{"backupPath", files.string()}});
  fs::path backup;
  // The command is given only a folder and picks the file name itself, so the backup is found by
  // its extension. With several `.db` files the last one visited would win, in no fixed order, so
  // `files` should hold no other.
  for (const fs::directory_entry& e : fs::directory_iterator(files)) {
    if (e.path().extension() == ".db") backup = e.path();
  }

  // The ids are looked up in the program's answers, so the calls name records that exist. Deleting
  // and toggling use the same manual flow.
  const Json flows = Json::parse(caller.call("list_cash_flows", Json::object()));
  const Json manual = first_with(flows, "source", "manual");
  const Json sleeves = Json::parse(caller.call("get_sleeves", Json::object()));
  Json reordered = Json::array();
  // The ids are reversed, so 1, 2, 3 becomes 3, 2, 1: still each sleeve once, but in a new order
  // whenever there are at least two.
  for (auto s = sleeves.rbegin(); s != sleeves.rend(); ++s) reordered.push_back((*s)["sleeveId"]);
  const Json decided =
      first_with(Json::parse(caller.call("list_allocation_decisions", Json::object())), "id", 1);
  // The price fetch needs a symbol that was a source of a decision, so it is taken from the
  // decision's own legs.
  const Json sold = first_with(decided["legs"], "role", "source");
  const Json proposals = Json::parse(caller.call("propose_allocation_decisions", Json::object()));
  // `back()` on an empty array is undefined, so a portfolio without proposals stops here with a
  // clear error.
  if (proposals.empty()) throw std::runtime_error("the generated portfolio proposes nothing");
  // The generator puts the traded symbol into the second sleeve.
  const std::string leaving = fmt::format("sleeve-{:02}", 1 % shape.sleeves + 1);

  // The calls rely on the setup above: "Unused" exists to be deleted, and `backup` to be restored.
  // The traded symbol is removed from the sleeve it is in: with three sleeves 1 % 3 + 1 gives
  // `sleeve-02`, with one 1 % 1 + 1 gives `sleeve-01`. Confirming and dismissing both take the
  // last proposal.
  return {
      {"init_database", Json::object()},
      {"import_fidelity_csvs", {{"csvPaths", {positions_file.string()}}}},
      {"import_transaction_csvs", {{"csvPaths", {history_file.string()}}}},
      {"add_manual_cash_flow",
       {{"effectiveDate", text::format_date(next_day)},
        {"amount", 250.0},
        {"flowType", "deposit"},
        {"description", "Added"}}},
      {"delete_cash_flow", {{"id", manual["id"]}}},
      {"toggle_cash_flow_performance", {{"id", manual["id"]}, {"included", false}}},
      {"confirm_allocation_decision", {{"input", decision_input(proposals.back(), true)}}},
      {"dismiss_proposal", {{"input", decision_input(proposals.back(), false)}}},
      {"update_allocation_decision", {{"id", 1}, {"name", "Renamed"}, {"notes", "Noted"}}},
      {"delete_allocation_decision", {{"id", 1}}},
      {"fetch_current_price", {{"symbol", sold["symbol"]}}},
      {"refresh_decision_source_prices", Json::object()},
      {"create_sleeve", {{"sleeveId", "sleeve-new"}, {"name", "New"}}},
      {"update_sleeve", {{"sleeveId", "sleeve-01"}, {"name", "Renamed"}}},
      {"delete_sleeve", {{"sleeveId", "sleeve-01"}}},
      {"reorder_sleeves", {{"sleeveIds", reordered}}},
      {"add_symbol_to_sleeve", {{"sleeveId", "sleeve-01"}, {"symbol", traded}}},
      {"remove_symbol_from_sleeve", {{"sleeveId", leaving}, {"symbol", traded}}},
      {"fetch_benchmark_data_cmd", Json::object()},
      {"backup_database", Json::object()},
      {"restore_database", {{"backupFilePath", backup.string()}}},
      {"import_yields_from_csv", {{"yieldsCsvPath", yields.string()}}},
      {"enrich_portfolio_with_categories", {{"lookupCsvPath", lookup.string()}}},
      {"update_market_data_fields", {{"updates", {{{"symbol", traded}, {"current_price", 99.5}}}}}},
      {"create_category", {{"name", "Value"}}},
      {"rename_category", {{"oldCategory", "Growth"}, {"newCategory", "Value"}}},
      {"delete_category", {{"name", "Unused"}}},
      {"update_symbol_category", {{"symbol", traded}, {"newCategory", "Bonds"}}},
      {"reset_categories", Json::object()},
      {"add_cashlike_inclusion", {{"symbol", symbols[2]}}},
      {"remove_cashlike_inclusion", {{"symbol", traded}}},
      {"set_account_alias", {{"input", {{"account_id", account}, {"display_name", "Renamed"}}}}},
      {"delete_account_alias", {{"accountId", account}}},
      {"create_snapshot", Json::object()},
      {"reconcile_onboarding_state", Json::object()},
      {"complete_onboarding", Json::object()},
      {"mark_export_done", Json::object()},
  };
}

}  // namespace zarn::testing
