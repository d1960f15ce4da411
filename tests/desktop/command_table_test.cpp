#include "dispatch/command_table.hpp"

#include <gtest/gtest.h>

#include <map>

using zarn::host::dispatch::build_command_table;
using zarn::host::dispatch::Kind;

namespace {

struct Entry {
  Kind kind;
  std::vector<std::string> keys;  // payload keys in declaration order
};

constexpr Kind S = Kind::Sync;
constexpr Kind T = Kind::Task;
constexpr Kind N = Kind::NetworkTask;  // a task on the network lane

// The whole IPC vocabulary: name, kind and payload keys in declaration order.
const std::map<std::string, Entry> kVocabulary = {
    {"health_check", {S, {}}},
    {"open_downloads_folder", {S, {}}},
    {"init_database", {S, {"source"}}},
    {"get_portfolio_data", {S, {"source"}}},
    {"export_portfolio_json", {S, {"source"}}},
    {"create_snapshot", {S, {"snapshotDate", "source"}}},
    {"get_snapshot_holdings", {S, {"snapshotId", "source"}}},
    {"get_portfolio_changes", {S, {"days", "source"}}},
    {"get_portfolio_changes_by_id", {S, {"oldSnapshotId", "newSnapshotId", "source"}}},
    {"get_portfolio_history", {S, {"days", "source"}}},
    {"get_snapshots_summary", {S, {"source"}}},
    {"get_symbol_price_history", {S, {"symbol", "days", "source"}}},
    {"import_fidelity_csvs", {T, {"csvPaths"}}},
    {"import_transaction_csvs", {S, {"csvPaths", "source"}}},
    {"get_transactions_for_symbol", {S, {"symbol", "startDate", "endDate", "source"}}},
    {"get_aggregated_transactions_for_symbol", {S, {"symbol", "startDate", "endDate", "source"}}},
    {"get_net_flows_by_symbol", {S, {"startDate", "endDate", "source"}}},
    {"list_cash_flows", {S, {"startDate", "endDate", "source"}}},
    {"add_manual_cash_flow", {S, {"effectiveDate", "amount", "flowType", "description", "source"}}},
    {"delete_cash_flow", {S, {"id", "source"}}},
    {"toggle_cash_flow_performance", {S, {"id", "included", "source"}}},
    {"get_modified_dietz", {S, {"days", "source"}}},
    {"import_yields_from_csv", {S, {"yieldsCsvPath", "source"}}},
    {"enrich_portfolio_with_categories", {S, {"lookupCsvPath", "source"}}},
    {"update_market_data_fields", {S, {"updates", "source"}}},
    {"list_categories", {S, {"source"}}},
    {"create_category", {S, {"name", "source"}}},
    {"rename_category", {S, {"oldCategory", "newCategory", "source"}}},
    {"delete_category", {S, {"name", "source"}}},
    {"update_symbol_category", {S, {"symbol", "newCategory", "source"}}},
    {"reset_categories", {S, {"source"}}},
    {"get_sleeves", {S, {"source"}}},
    {"create_sleeve", {S, {"sleeveId", "name", "role", "notesMarkdown", "source"}}},
    {"update_sleeve", {S, {"sleeveId", "name", "role", "notesMarkdown", "source"}}},
    {"delete_sleeve", {S, {"sleeveId", "source"}}},
    {"reorder_sleeves", {S, {"sleeveIds", "source"}}},
    {"add_symbol_to_sleeve", {S, {"sleeveId", "symbol", "source"}}},
    {"remove_symbol_from_sleeve", {S, {"sleeveId", "symbol", "source"}}},
    {"get_sleeve_value_history", {S, {"sleeveId", "days", "source"}}},
    {"get_sleeve_transactions", {S, {"sleeveId", "source"}}},
    {"get_sleeve_performance_history", {S, {"sleeveId", "days", "source"}}},
    {"get_sleeve_symbol_history", {S, {"sleeveId", "source"}}},
    {"list_cashlike_inclusions", {S, {"source"}}},
    {"add_cashlike_inclusion", {S, {"symbol", "source"}}},
    {"remove_cashlike_inclusion", {S, {"symbol", "source"}}},
    {"list_account_aliases", {S, {"source"}}},
    {"list_account_id_summary", {S, {"source"}}},
    {"set_account_alias", {S, {"input", "source"}}},
    {"delete_account_alias", {S, {"accountId", "source"}}},
    {"fetch_benchmark_data_cmd", {N, {"source"}}},
    {"get_benchmark_data_cmd", {S, {"indexSymbol", "startDate", "endDate", "source"}}},
    {"get_benchmark_status_cmd", {S, {"indexSymbol", "source"}}},
    {"backup_database", {S, {"backupPath"}}},
    {"restore_database", {S, {"backupFilePath"}}},
    {"get_onboarding_state", {T, {}}},
    {"mark_export_done", {T, {}}},
    {"complete_onboarding", {T, {}}},
    {"reconcile_onboarding_state", {T, {}}},
    {"propose_allocation_decisions", {S, {"accountId", "lookbackDays", "source"}}},
    {"list_allocation_decisions", {S, {"status", "source"}}},
    {"confirm_allocation_decision", {S, {"input", "source"}}},
    {"dismiss_proposal", {S, {"input", "source"}}},
    {"update_allocation_decision", {S, {"id", "name", "notes", "source"}}},
    {"delete_allocation_decision", {S, {"id", "source"}}},
    {"get_counterfactual", {S, {"decisionId", "source"}}},
    {"fetch_current_price", {N, {"symbol", "source"}}},
    {"refresh_decision_source_prices", {N, {"source"}}},
};

std::string describe(const Entry& e) {
  std::string out = e.kind == S ? "sync (" : e.kind == T ? "task (" : "network task (";
  for (const auto& k : e.keys) out += k + " ";
  return out + ")";
}

// Every registered command is one of the vocabulary, with its kind and keys;
// families not built yet are simply absent.
TEST(CommandTable, RegisteredCommandsMatchTheVocabulary) {
  const auto table = build_command_table();
  ASSERT_FALSE(table.all().empty());
  for (const auto* c : table.all()) {
    const auto it = kVocabulary.find(c->name);
    if (it == kVocabulary.end()) {
      ADD_FAILURE() << "not a command of the vocabulary: " << c->name;
      continue;
    }
    const Entry registered{c->kind, c->keys};
    EXPECT_EQ(describe(registered), describe(it->second)) << c->name;
  }
  for (const char* name : {"health_check",
                           "open_downloads_folder",
                           "init_database",
                           "get_portfolio_data",
                           "export_portfolio_json",
                           "import_transaction_csvs",
                           "get_transactions_for_symbol",
                           "get_aggregated_transactions_for_symbol",
                           "get_net_flows_by_symbol",
                           "list_cash_flows",
                           "add_manual_cash_flow",
                           "delete_cash_flow",
                           "toggle_cash_flow_performance",
                           "get_modified_dietz",
                           "create_snapshot",
                           "get_snapshot_holdings",
                           "get_portfolio_changes",
                           "get_portfolio_changes_by_id",
                           "get_portfolio_history",
                           "get_snapshots_summary",
                           "get_symbol_price_history",
                           "import_fidelity_csvs",
                           "get_onboarding_state",
                           "mark_export_done",
                           "complete_onboarding",
                           "reconcile_onboarding_state"}) {
    EXPECT_NE(table.find(name), nullptr) << name;
  }
}

TEST(CommandTable, NamesMatchExactly) {
  const auto table = build_command_table();
  EXPECT_NE(table.find("health_check"), nullptr);
  for (const char* name : {"Health_check", " health_check", "health_check ", "health", ""}) {
    EXPECT_EQ(table.find(name), nullptr) << '"' << name << '"';
  }
}

}  // namespace
