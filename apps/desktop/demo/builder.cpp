/*
 * Fills the demo database by calling the host commands in a fixed order. build_demo_database plays
 * the plan through the market, writes the resulting downloads to disk and then hands one
 * ConnectionManager to the helpers, which pass results to each other through the database behind
 * it. Later steps build on earlier ones: symbols go into sleeves that already exist, and proposals
 * are asked for after the transaction histories are in. A plan that no longer yields an expected
 * proposal, or a decision price that cannot be had, ends the build with an exception.
 */
#include "builder.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "input_files.hpp"
#include "ledger.hpp"
#include "market.hpp"
#include "plan.hpp"
#include "zarn/host/commands/account_aliases.hpp"
#include "zarn/host/commands/allocation_decisions.hpp"
#include "zarn/host/commands/allocation_decisions/prices.hpp"
#include "zarn/host/commands/allocation_decisions/proposals.hpp"
#include "zarn/host/commands/benchmark.hpp"
#include "zarn/host/commands/cashlike_inclusions.hpp"
#include "zarn/host/commands/categories.hpp"
#include "zarn/host/commands/csv.hpp"
#include "zarn/host/commands/csv_enrichment.hpp"
#include "zarn/host/commands/onboarding.hpp"
#include "zarn/host/commands/sleeves.hpp"
#include "zarn/host/commands/transactions.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::demo {

namespace cmd = host::commands;
using host::ConnectionManager;

namespace {

// One call per file, in the list's order of oldest first, each given the demo's build time instead
// of the current time.
void import_positions(ConnectionManager& mgr, const InputFiles& files) {
  for (const std::string& path : files.positions)
    cmd::import_fidelity_csvs(mgr, {path}, built_at());
}

// The ids are collected while the sleeves are created, so the final reorder sets the order of the
// plan's list whatever order creation gave.
void create_sleeves(ConnectionManager& mgr) {
  std::vector<std::string> order;
  for (const Sleeve& s : sleeves()) {
    cmd::create_sleeve(mgr, s.id, s.name, std::string(s.role), std::nullopt, std::nullopt);
    order.emplace_back(s.id);
  }
  cmd::reorder_sleeves(mgr, order, std::nullopt);
}

// Needs create_sleeves to have run, since symbols are attached by sleeve id.
void fill_sleeves(ConnectionManager& mgr) {
  for (const Sleeve& s : sleeves()) {
    for (const std::string_view symbol : s.symbols) {
      cmd::add_symbol_to_sleeve(mgr, s.id, symbol, std::nullopt);
    }
  }
}

// Categories from the lookup file, and by hand for the stock bought after it
// was made; yields from the yields file; the two cash-like funds; the labels.
void enrich(ConnectionManager& mgr, const InputFiles& files) {
  cmd::enrich_portfolio_with_categories(mgr, files.lookup, std::nullopt);
  for (const Security& s : securities()) {
    // The lookup file has no row for these symbols, because write_lookup skips them on the same
    // flag.
    if (!s.in_lookup_file) cmd::update_symbol_category(mgr, s.symbol, s.category, std::nullopt);
  }
  cmd::import_yields_from_csv(mgr, files.yields, std::nullopt);
  for (const std::string_view symbol : cashlike_symbols()) {
    cmd::add_cashlike_inclusion(mgr, symbol, std::nullopt);
  }
  for (const Account& a : accounts()) {
    cmd::set_account_alias(mgr, {std::string(a.id), std::string(a.label)}, std::nullopt);
  }
}

// Names one proposal to look for and the text to file with it. The first three fields are the
// search key; name and notes may be empty, which means none.
struct DecisionChoice {
  std::string_view account;
  std::string_view sold;
  std::string_view destination_type;
  std::string_view name;
  std::string_view notes;
};

constexpr DecisionChoice kConfirmed[] = {
    {"Y82640173", "PELM", "security", "Pelham exit into robotics and the total market",
     "Retail margins kept shrinking; moved the money into growth and the index."},
    {"Y82640173", "QLMT", "security", "Quillmot trim into Northwold",
     "Took some profit after the run-up; part of it went into the bank."},
};
// Same account and sold symbol as the second confirmed choice; the destination type alone tells
// the two proposals apart.
constexpr DecisionChoice kDismissed = {"Y82640173", "QLMT", "cash", "", ""};

// Matches a proposal whose source list is exactly the one sold symbol, so one that pools several
// sales is passed over. The first match wins. The result refers into all, which must outlive it.
const cmd::AllocationProposal& find_proposal(const std::vector<cmd::AllocationProposal>& all,
                                             const DecisionChoice& choice) {
  for (const cmd::AllocationProposal& p : all) {
    if (p.account_id == choice.account && p.destination_type == choice.destination_type &&
        std::ranges::equal(p.source_symbols, std::array{choice.sold})) {
      return p;
    }
  }
  throw std::logic_error("the demo trades gave no proposal for " + std::string(choice.sold));
}

// The request the proposal inbox sends for a proposal: every leg when it is
// confirmed, only the sale legs when it is dismissed.
cmd::ConfirmDecisionInput decision_input(const cmd::AllocationProposal& p, bool confirmed,
                                         const DecisionChoice& choice) {
  cmd::ConfirmDecisionInput input;
  input.account_id = p.account_id;
  // With empty text the field keeps its default.
  if (!choice.name.empty()) input.name = std::string(choice.name);
  if (!choice.notes.empty()) input.notes = std::string(choice.notes);
  input.idle_start = p.idle_start;
  input.idle_end = p.idle_end;
  input.confidence_score = p.confidence_score;
  input.confidence_factors_json = zarn::host::json::text(p.confidence_factors);
  input.destination_type = p.destination_type;
  for (const cmd::ProposalLeg& leg : p.legs) {
    const bool sale = leg.action_type == "SELL";
    // A leg that is not a SELL counts as a destination. A proposal with one sale and two buys thus
    // gives three legs when confirmed and one when dismissed.
    if (!sale && !confirmed) continue;
    input.legs.push_back(
        {leg.transaction_id, sale ? "source" : "destination", leg.amount_attributed});
  }
  return input;
}

// The proposals are read once, before any decision is stored, so all the lookups work on the same
// list and a confirmation cannot make a later match vanish from it.
void decide(ConnectionManager& mgr) {
  const cmd::Proposals proposals =
      cmd::propose_allocation_decisions(mgr, std::nullopt, 1000, std::nullopt, last_day());
  for (const DecisionChoice& choice : kConfirmed) {
    cmd::confirm_allocation_decision(
        mgr, decision_input(find_proposal(proposals.list, choice), true, choice), std::nullopt);
  }
  cmd::dismiss_proposal(
      mgr, decision_input(find_proposal(proposals.list, kDismissed), false, kDismissed),
      std::nullopt);
}

// The decision prices and the benchmark, from the demo market instead of the
// market-data service.
void record_prices(ConnectionManager& mgr, const Market& market) {
  // The milliseconds argument is ignored, since the closes come from memory.
  const cmd::ChartFetch fetch = [&](const std::string& symbol, text::Date start, text::Date end,
                                    std::chrono::milliseconds) {
    return market.closes(symbol, start, end);
  };
  const cmd::PriceRefreshResult refreshed =
      // One symbol at a time: the file is the same, byte for byte, on every run.
      cmd::refresh_decision_source_prices(mgr, std::nullopt, last_day(), fetch, {.at_once = 1});
  // Failed symbols are listed in the result, so the first one is turned into an exception here;
  // otherwise the build would finish with prices missing.
  if (!refreshed.symbols_failed.empty()) {
    throw std::runtime_error("decision price refresh failed for " +
                             refreshed.symbols_failed.front().first + ": " +
                             refreshed.symbols_failed.front().second);
  }
  const std::vector<cmd::ChartClose> closes = market.benchmark_closes();
  host::with_connection(
      mgr, host::DataSource::Portfolio, host::Access::Write,
      [&](db::Connection& conn) { return cmd::store_benchmark_prices(conn, closes); });
}

}  // namespace

void build_demo_database(const std::filesystem::path& db_path,
                         const std::filesystem::path& input_dir) {
  // Used for the ledger and again for record_prices, so the trades in the files and the stored
  // prices come from the same closes.
  const Market market;
  const InputFiles files = write_input_files(run_ledger(market), input_dir);
  // The database is both sides of the manager; only the user side is written.
  ConnectionManager mgr(db_path, db_path);
  create_sleeves(mgr);
  import_positions(mgr, files);
  enrich(mgr, files);
  // Once more, so that every snapshot splits its value with the categories
  // and cash-like marks now in place.
  import_positions(mgr, files);
  // The histories have to be in before decide, which looks for proposals that come from these
  // trades.
  cmd::import_transaction_csvs(mgr, files.histories, std::nullopt, last_day());
  fill_sleeves(mgr);
  decide(mgr);
  record_prices(mgr, market);
  // Comes last, so a build that fails earlier never marks onboarding as done.
  cmd::complete_onboarding(mgr, built_at());
}

}  // namespace zarn::demo
