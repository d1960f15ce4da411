// Written by zarn_vocabulary from the back end's command declarations: do not
// edit; `cmake --build build --target update_vocabulary` rewrites it.
import type { QueryCommand } from './hostCommands';

// The tables each read command's statements read, as SQLite's authorizer saw
// them while the command ran on a generated portfolio. A write's answer names
// the tables it wrote; it makes stale the answers of the reads that read one.
export const tablesRead: Record<QueryCommand, readonly string[]> = {
  health_check: [],
  get_portfolio_data: ['holdings', 'market_data', 'portfolio_summary', 'symbols'],
  export_portfolio_json: ['holdings', 'market_data', 'portfolio_summary', 'symbols'],
  get_transactions_for_symbol: ['transactions'],
  get_aggregated_transactions_for_symbol: ['transactions'],
  get_net_flows_by_symbol: ['transactions'],
  list_cash_flows: ['cash_flows'],
  get_modified_dietz: ['cash_flows', 'portfolio_snapshots'],
  get_modified_dietz_flows: ['cash_flows', 'portfolio_snapshots'],
  list_allocation_decisions: ['allocation_decision_legs', 'allocation_decisions', 'transactions'],
  propose_allocation_decisions: ['allocation_decision_legs', 'allocation_decisions', 'transactions'],
  get_counterfactual: ['allocation_decision_legs', 'allocation_decisions', 'counterfactual_prices', 'holdings', 'market_data', 'transactions'],
  get_counterfactuals: ['allocation_decision_legs', 'allocation_decisions', 'counterfactual_prices', 'holdings', 'market_data', 'transactions'],
  get_sleeves: ['holdings', 'market_data', 'portfolio_summary', 'sleeve_summary', 'sleeve_symbols', 'sleeves', 'symbols'],
  get_sleeve_value_history: ['holding_history', 'portfolio_snapshots', 'sleeve_symbols'],
  get_sleeve_transactions: ['sleeve_symbols', 'transactions'],
  get_sleeve_snapshot_trades: ['portfolio_snapshots', 'sleeve_symbols', 'transactions'],
  get_sleeve_flows: ['holding_history', 'holdings', 'json_each', 'market_data', 'portfolio_snapshots', 'portfolio_summary', 'sleeve_summary', 'sleeve_symbols', 'sleeves', 'symbols', 'transactions'],
  get_sleeve_performance_history: ['holding_history', 'portfolio_snapshots', 'sleeve_symbols'],
  get_sleeve_symbol_history: ['holding_history', 'portfolio_snapshots', 'sleeve_symbols'],
  get_sleeve_top_member_history: ['holding_history', 'portfolio_snapshots', 'sleeve_symbols'],
  get_benchmark_data_cmd: ['market_index_history'],
  get_benchmark_status_cmd: ['market_index_history'],
  check_backup_file: ['account_aliases', 'allocation_decision_legs', 'allocation_decisions', 'app_state', 'cash_flows', 'cashlike_inclusions', 'categories', 'counterfactual_prices', 'holding_history', 'holdings', 'import_metadata', 'market_data', 'market_index_history', 'portfolio_snapshots', 'position_download_rows', 'position_downloads', 'schema_migrations', 'sleeve_symbols', 'sleeves', 'symbols', 'transactions'],
  list_categories: ['categories'],
  list_cashlike_inclusions: ['cashlike_inclusions'],
  list_cashlike_holdings: ['cashlike_inclusions', 'holdings', 'market_data', 'portfolio_summary', 'symbols'],
  list_account_aliases: ['account_aliases'],
  list_account_id_summary: ['holdings', 'transactions'],
  get_snapshot_holdings: ['cashlike_inclusions', 'holding_history', 'portfolio_snapshots', 'symbols'],
  get_portfolio_changes: ['cashlike_inclusions', 'holding_history', 'portfolio_snapshots', 'symbols'],
  get_portfolio_changes_by_id: ['cashlike_inclusions', 'holding_history', 'portfolio_snapshots', 'symbols'],
  get_portfolio_history: ['cashlike_inclusions', 'holding_history', 'portfolio_snapshots', 'symbols'],
  get_snapshots_summary: ['cashlike_inclusions', 'holding_history', 'portfolio_snapshots', 'symbols'],
  get_symbol_price_history: ['holding_history', 'portfolio_snapshots'],
  get_onboarding_state: ['app_state'],
};
