/*
 * Lists commands that read a portfolio and turns their answers into one text that can be compared
 * between runs. read_calls works from the shape and the last day alone, so these must be the ones
 * the database was generated with; page_load_calls asks the running program for its snapshots and
 * sleeves instead. answers_text takes either list, makes the calls in order and replaces time
 * stamps and random ids in the answers, which differ between two databases made from the same
 * shape.
 */
#include "zarn/testkit/read_calls.hpp"

#include <fmt/format.h>

#include <regex>
#include <stdexcept>

#include "zarn/testkit/command_caller.hpp"

namespace zarn::testing {

std::vector<CommandCall> read_calls(const PortfolioShape& shape, text::Date last_day) {
  using Json = nlohmann::ordered_json;
  // The same list the generator used, so the names match the stored rows. The calls below need a
  // shape with at least two symbols and two accounts.
  const std::vector<std::string> symbols = portfolio_symbols(shape);
  // The first symbol after the money-market position, which the generator also marks as cash-like.
  const std::string& traded = symbols[1];
  const std::string year_ago = text::format_date(text::add_days(last_day, -365));
  const std::string end = text::format_date(last_day);
  // Several commands come both bare and with arguments, so that their defaults and their narrowed
  // forms are covered. The order here is the order of the answers in the text, so moving an entry
  // changes a stored text even if no answer did.
  std::vector<CommandCall> out{
      {"health_check", Json::object()},
      {"get_portfolio_data", Json::object()},
      {"list_account_aliases", Json::object()},
      {"list_account_id_summary", Json::object()},
      {"list_allocation_decisions", Json::object()},
      {"list_allocation_decisions", {{"status", "dismissed"}}},
      {"propose_allocation_decisions", Json::object()},
      {"propose_allocation_decisions",
       {{"accountId", portfolio_account_id(1)}, {"lookbackDays", 90}}},
      {"get_counterfactual", {{"decisionId", 1}}},
      {"get_counterfactuals", Json::object()},
      {"get_benchmark_status_cmd", {{"indexSymbol", "SPY"}}},
      {"get_benchmark_data_cmd", {{"indexSymbol", "SPY"}}},
      {"list_cash_flows", Json::object()},
      {"list_cash_flows", {{"startDate", year_ago}, {"endDate", end}}},
      {"get_modified_dietz", Json::object()},
      {"get_modified_dietz", {{"days", 365}}},
      {"get_modified_dietz_flows", {{"offset", 0}, {"limit", 100}}},
      {"get_modified_dietz_flows", {{"days", 365}, {"offset", 3}, {"limit", 4}}},
      {"list_cashlike_inclusions", Json::object()},
      {"list_cashlike_holdings", Json::object()},
      {"list_categories", Json::object()},
      {"get_sleeves", Json::object()},
      {"get_snapshots_summary", Json::object()},
      {"get_portfolio_changes", Json::object()},
      {"get_portfolio_changes", {{"days", 30}}},
      {"get_portfolio_changes_by_id", {{"oldSnapshotId", 1}, {"newSnapshotId", shape.months}}},
      {"get_portfolio_history", Json::object()},
      {"get_portfolio_history", {{"days", 365}}},
      {"get_snapshot_holdings", {{"snapshotId", shape.months}}},
      {"get_symbol_price_history", {{"symbol", traded}}},
      {"get_symbol_price_history", {{"symbol", traded}, {"days", 365}}},
      {"get_transactions_for_symbol", {{"symbol", traded}}},
      {"get_transactions_for_symbol",
       {{"symbol", traded}, {"startDate", year_ago}, {"endDate", end}}},
      {"get_aggregated_transactions_for_symbol", {{"symbol", traded}}},
      {"get_net_flows_by_symbol", {{"startDate", year_ago}, {"endDate", end}}},
  };
  // A sample of the snapshot dates with one that is none, as the flow view sends it.
  out.push_back({"get_sleeve_flows",
                 {{"dates",
                   {text::format_date(month_end(last_day, shape.months - 1)), "2000-01-01",
                    text::format_date(month_end(last_day, shape.months / 2)), end}}}});
  // Covers the sleeves the generator creates, numbered from 1. Those seeded at start-up have
  // random ids that cannot be told from the shape; page_load_calls reaches them by asking.
  for (int s = 1; s <= shape.sleeves; ++s) {
    const std::string id = fmt::format("sleeve-{:02}", s);
    out.push_back({"get_sleeve_transactions", {{"sleeveId", id}}});
    out.push_back({"get_sleeve_symbol_history", {{"sleeveId", id}}});
    out.push_back({"get_sleeve_snapshot_trades", {{"sleeveId", id}}});
    out.push_back({"get_sleeve_top_member_history", {{"sleeveId", id}}});
    out.push_back({"get_sleeve_value_history", {{"sleeveId", id}, {"days", 365}}});
    out.push_back({"get_sleeve_performance_history", {{"sleeveId", id}}});
  }
  return out;
}

// Calls the program twice while building the list, so the data must be in place before. With 120
// snapshots and eleven sleeves the list has 9 + 2 + 44 = 55 calls.
std::vector<CommandCall> page_load_calls(CommandCaller& caller) {
  using Json = nlohmann::ordered_json;
  std::vector<CommandCall> out{
      {"get_onboarding_state", Json::object()},
      {"get_portfolio_data", Json::object()},
      {"get_portfolio_history", {{"days", nullptr}}},
      {"list_cashlike_holdings", Json::object()},
      {"list_categories", Json::object()},
      {"get_sleeves", Json::object()},
      {"list_account_aliases", Json::object()},
      {"list_account_id_summary", Json::object()},
      {"list_allocation_decisions", {{"status", nullptr}}},
  };
  const Json snapshots = Json::parse(caller.call("get_portfolio_history", {{"days", nullptr}}));
  // Takes the last two entries of the history: 118 and 119 out of 120. The size is unsigned, so
  // the check keeps a history of one or none from wrapping round to a huge index; one snapshot
  // gives one call, none gives none.
  for (std::size_t i = snapshots.size() >= 2 ? snapshots.size() - 2 : 0; i < snapshots.size();
       ++i) {
    out.push_back({"get_snapshot_holdings", {{"snapshotId", snapshots[i]["snapshot_id"]}}});
  }
  // Goes by the ids the program reports, so the sleeves seeded at start-up are included.
  for (const Json& sleeve : Json::parse(caller.call("get_sleeves", Json::object()))) {
    const Json args{{"sleeveId", sleeve["sleeveId"]}};
    for (const char* command :
         {"get_sleeve_value_history", "get_sleeve_snapshot_trades",
          "get_sleeve_performance_history", "get_sleeve_top_member_history"}) {
      out.push_back({command, args});
    }
  }
  return out;
}

namespace {

// Row stamps come from the database clock at generation time, the ids of
// the sleeves that start-up seeds from a random source.
std::string without_stamps(const std::string& answer) {
  // Matches a date just when a time follows, with any fraction and zone after it. Plain dates,
  // such as those of trades and snapshots, stay in the text, so a change in them still shows.
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d[ T]\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)?)");
  // Matches random (version 4) ids in lower case; generated ids such as sleeve-01 are kept.
  static const std::regex uuid(R"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12})");
  return std::regex_replace(std::regex_replace(answer, stamp, "<stamp>"), uuid, "<uuid>");
}

}  // namespace

std::string answers_text(CommandCaller& caller, const std::vector<CommandCall>& calls) {
  std::string out;
  for (const CommandCall& call : calls) {
    // Each answer stands under its command and arguments, so a difference can be traced to one
    // call.
    out += call.command + ' ' + call.args.dump() + '\n';
    try {
      out += without_stamps(caller.call(call.command, call.args));
    } catch (const std::runtime_error& e) {
      // A rejected call becomes part of the text and the remaining calls still run, so a command
      // that starts or stops failing shows up as a difference. Exceptions that are not runtime
      // errors end the whole run.
      out += std::string("rejected: ") + e.what();
    }
    out += "\n\n";
  }
  return out;
}

}  // namespace zarn::testing
