/*
 * Registers the allocation decision commands, each as a name, a kind, its argument names and a
 * handler. A handler takes the connection manager, reads its arguments from Args and passes them
 * to the function that does the work, whose result becomes the reply. Handlers that need today's
 * date take it as the UTC date of the app's clock, and the two that need market prices are also
 * given a chart_fetch.
 */
#include "commands/allocation_decisions.hpp"

#include "json/writer.hpp"

namespace zarn::host::commands {

namespace {

// The chart client at the configured market-data service; its requests give
// up when the program ends.
ChartFetch chart_fetch(const AppContext& app) {
  // The lambda keeps its own base_url and stop token and no reference to app, so it does not
  // depend on the parameter after this function returns.
  return [base_url = app.market_base_url, stop = app.transfers.get_token()](
             const std::string& symbol, text::Date start, text::Date end) {
    return fetch_chart_closes(base_url, symbol, start, end, ChartLimits{.stop = stop});
  };
}

}  // namespace

void register_allocation_decisions_commands(dispatch::CommandTable& table) {
  using dispatch::Args;
  using dispatch::Kind;

  // The names in braces are those the handler asks Args for, so renaming an argument means
  // changing both places.
  table.add({"list_allocation_decisions", Kind::Sync, {"status", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const auto status = a.opt_text("status");
               return list_allocation_decisions(mgr, status, a.source());
             }});
  table.add({"propose_allocation_decisions",
             Kind::Sync,
             {"accountId", "lookbackDays", "source"},
             [](Args& a, json::Writer& out) {
               auto& mgr = a.conn_mgr();
               const auto account_id = a.opt_text("accountId");
               const auto lookback_days = a.opt_i64("lookbackDays");
               const Proposals proposals = propose_allocation_decisions(
                   mgr, account_id, lookback_days, a.source(), text::utc_date_of(a.app().clock()));
               // This handler writes its reply itself. The size estimate is reserved first so that
               // a long list need not grow the buffer step by step.
               out.reserve(text_size_estimate(proposals.list));
               out.value(proposals.list);
             }});
  table.add({"confirm_allocation_decision", Kind::Sync, {"input", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const auto input = a.record<ConfirmDecisionInput>("input");
               return confirm_allocation_decision(mgr, input, a.source());
             }});
  table.add({"dismiss_proposal", Kind::Sync, {"input", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               // Takes the same record as confirm_allocation_decision, so a change to
               // ConfirmDecisionInput affects both commands.
               const auto input = a.record<ConfirmDecisionInput>("input");
               return dismiss_proposal(mgr, input, a.source());
             }});
  table.add(
      {"update_allocation_decision", Kind::Sync, {"id", "name", "notes", "source"}, [](Args& a) {
         auto& mgr = a.conn_mgr();
         // The id is read with the plain getter, while name and notes are optional and passed on
         // as such. Separate statements fix the order of reading, which C++ leaves open among the
         // arguments of one call.
         const std::int64_t id = a.i64("id");
         const auto name = a.opt_text("name");
         const auto notes = a.opt_text("notes");
         update_allocation_decision(mgr, id, name, notes, a.source());
       }});
  table.add({"delete_allocation_decision", Kind::Sync, {"id", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::int64_t id = a.i64("id");
               delete_allocation_decision(mgr, id, a.source());
             }});
  table.add({"get_counterfactual", Kind::Sync, {"decisionId", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::int64_t id = a.i64("decisionId");
               return get_counterfactual(mgr, id, a.source(), text::utc_date_of(a.app().clock()));
             }});
  // A NetworkTask, as is the refresh below, because the work goes out to the market-data service;
  // the commands above stay with the local data and are Sync.
  table.add({"fetch_current_price", Kind::NetworkTask, {"symbol", "source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const std::string symbol = a.text("symbol");
               const auto source = a.source();
               return fetch_current_price(mgr, symbol, source, text::utc_date_of(a.app().clock()),
                                          chart_fetch(a.app()));
             }});
  table.add({"refresh_decision_source_prices", Kind::NetworkTask, {"source"}, [](Args& a) {
               auto& mgr = a.conn_mgr();
               const auto source = a.source();
               return refresh_decision_source_prices(
                   mgr, source, text::utc_date_of(a.app().clock()), chart_fetch(a.app()));
             }});
}

}  // namespace zarn::host::commands
