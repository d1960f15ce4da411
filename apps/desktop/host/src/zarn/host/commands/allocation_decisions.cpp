/*
 * Connects the allocation-decision commands to the functions that do their work. The handlers take
 * typed arguments and, apart from the progress query, pass them on with the connection manager and
 * the chosen source. Where an answer depends on the day, the handler reads the app clock on that
 * call and turns it into a UTC date. The two commands that fetch prices also get a client from
 * chart_fetch, and the refresh reports to a progress board in AppContext that
 * get_price_refresh_progress reads.
 */
#include "zarn/host/commands/allocation_decisions.hpp"

#include <algorithm>

#include "zarn/host/app_context.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

namespace {

// The chart client at the configured market-data service; its requests give
// up when the program ends.
ChartFetch chart_fetch(const AppContext& app) {
  // The address and the stop token are captured by value, so the returned function does not refer
  // back to app. The token shares its state with app.transfers, so a stop requested there later is
  // still seen by this copy.
  return [base_url = app.market_base_url, stop = app.transfers.get_token()](
             const std::string& symbol, text::Date start, text::Date end,
             std::chrono::milliseconds time_left) {
    // Connecting may not take longer than the whole request has left: with 2 seconds remaining, a
    // longer default connect timeout is cut to 2 seconds and a shorter one is kept. The body limit
    // stays at its default.
    const ChartLimits defaults;
    return fetch_chart_closes(
        base_url, symbol, start, end,
        ChartLimits{.connect_timeout = std::min(defaults.connect_timeout, time_left),
                    .total_timeout = time_left,
                    .max_body_bytes = defaults.max_body_bytes,
                    .stop = stop});
  };
}

}  // namespace

void register_allocation_decisions_commands(dispatch::CommandTable& table) {
  using namespace dispatch;

  table.add(query("list_allocation_decisions", Kind::Sync, params(opt<Text>("status"), source),
                  [](Db db, const MaybeText& status, MaybeSource source) {
                    return list_allocation_decisions(db.mgr, status, source);
                  }));
  table.add(query("propose_allocation_decisions", Kind::Sync,
                  params(opt<Text>("accountId"), opt<I64>("lookbackDays"), source),
                  [](Db db, const MaybeText& account_id, std::optional<std::int64_t> lookback_days,
                     MaybeSource source, Answer<std::vector<AllocationProposal>>& out) {
                    // An absent account or lookback is passed on as an empty optional, so the
                    // defaults are left to propose_allocation_decisions.
                    const Proposals proposals =
                        propose_allocation_decisions(db.mgr, account_id, lookback_days, source,
                                                     text::utc_date_of(db.app.clock()));
                    // The list is written into out while proposals still owns it, instead of being
                    // returned. Reserving by the estimated text size first saves regrowing the
                    // buffer for a long list.
                    out.reserve(text_size_estimate(proposals.list));
                    out.write(proposals.list);
                  }));
  table.add(command("confirm_allocation_decision", Kind::Sync,
                    params(arg<Record<ConfirmDecisionInput>>("input"), source),
                    [](Db db, const ConfirmDecisionInput& input, MaybeSource source) {
                      return confirm_allocation_decision(db.mgr, input, source);
                    }));
  // Takes the same input record as confirm_allocation_decision, so a proposal is described in the
  // same way whether it is accepted or turned down.
  table.add(command("dismiss_proposal", Kind::Sync,
                    params(arg<Record<ConfirmDecisionInput>>("input"), source),
                    [](Db db, const ConfirmDecisionInput& input, MaybeSource source) {
                      return dismiss_proposal(db.mgr, input, source);
                    }));
  table.add(command(
      "update_allocation_decision", Kind::Sync,
      params(arg<I64>("id"), opt<Text>("name"), opt<Text>("notes"), source),
      [](Db db, std::int64_t id, const MaybeText& name, const MaybeText& notes,
         MaybeSource source) { update_allocation_decision(db.mgr, id, name, notes, source); }));
  table.add(command("delete_allocation_decision", Kind::Sync, params(arg<I64>("id"), source),
                    [](Db db, std::int64_t id, MaybeSource source) {
                      delete_allocation_decision(db.mgr, id, source);
                    }));
  table.add(query("get_counterfactual", Kind::Sync, params(arg<I64>("decisionId"), source),
                  [](Db db, std::int64_t id, MaybeSource source) {
                    return get_counterfactual(db.mgr, id, source,
                                              text::utc_date_of(db.app.clock()));
                  }));
  table.add(query("get_counterfactuals", Kind::Sync, params(source), [](Db db, MaybeSource source) {
    return get_counterfactuals(db.mgr, source, text::utc_date_of(db.app.clock()));
  }));
  // Registered as a NetworkTask, unlike the Sync commands around it, since it may have to wait for
  // the market-data service.
  table.add(command("fetch_current_price", Kind::NetworkTask, params(arg<Text>("symbol"), source),
                    [](Db db, const std::string& symbol, MaybeSource source) {
                      return fetch_current_price(db.mgr, symbol, source,
                                                 text::utc_date_of(db.app.clock()),
                                                 chart_fetch(db.app));
                    }));
  table.add(command("refresh_decision_source_prices", Kind::NetworkTask, params(source),
                    [](Db db, MaybeSource source) {
                      // The board pointer is borrowed from the app context, which keeps ownership.
                      // It is the same board that the progress query below reads, which is how the
                      // page can follow this refresh.
                      return refresh_decision_source_prices(
                          db.mgr, source, text::utc_date_of(db.app.clock()), chart_fetch(db.app),
                          RefreshBounds{}, db.app.price_refresh.get());
                    }));
  table.add(query("get_price_refresh_progress", Kind::Sync, params(), [](AppContext& app) {
    // A count is told only while a refresh runs; after it, none is under way.
    const RefreshProgress now = app.price_refresh->read();
    // The board is read once into now, so the running flag and the counts come from the same
    // reading. When idle, a default RefreshProgress is returned in place of the last figures.
    return now.running ? now : RefreshProgress{};
  }));
}

}  // namespace zarn::host::commands
