// Written by zarn_vocabulary from the back end's command declarations: do not
// edit; `cmake --build build --target update_vocabulary` rewrites it.
import type { AccountAlias, AccountIdSummary, AggregatedTransaction, AllocationDecision, AllocationProposal, BenchmarkStatus, CashFlow, CashLikeHolding, ConfirmDecisionInput, CounterfactualResult, CreatedSnapshot, DataSource, DatabaseNotice, EnrichmentResult, FetchedPrice, HoldingsImportResult, IndexPricePoint, MarketDataUpdate, MarketDataUpdateResult, ModifiedDietzResult, NetFlowBySymbol, OnboardingState, PortfolioChanges, PortfolioSymbolRow, PricePoint, PriceRefreshResult, RefreshProgress, SetAccountAliasInput, SleeveFlowPeriod, SleevePerformancePoint, SleeveSummary, SleeveSymbolValuePoint, SleeveTransaction, SleeveValuePoint, SnapshotSummary, SnapshotWithHoldings, SnapshotsSummary, TransactionImportResult, TransactionRow } from './hostRecords';

// Every command of the back end: where it runs (on the main thread, as a task
// or as a task waiting on the network), its arguments and the JSON it answers
// with.
export interface HostCommands {
  health_check: { kind: 'sync'; args: Record<string, never>; result: boolean };
  open_downloads_folder: { kind: 'sync'; args: Record<string, never>; result: null };
  init_database: { kind: 'sync'; args: { source?: DataSource | null }; result: null };
  get_portfolio_data: { kind: 'sync'; args: { source?: DataSource | null }; result: PortfolioSymbolRow[] };
  export_portfolio_json: { kind: 'sync'; args: { source?: DataSource | null }; result: PortfolioSymbolRow[] };
  import_transaction_csvs: { kind: 'sync'; args: { csvPaths: string[]; source?: DataSource | null }; result: TransactionImportResult };
  get_transactions_for_symbol: { kind: 'sync'; args: { symbol: string; startDate?: string | null; endDate?: string | null; source?: DataSource | null }; result: TransactionRow[] };
  get_aggregated_transactions_for_symbol: { kind: 'sync'; args: { symbol: string; startDate?: string | null; endDate?: string | null; source?: DataSource | null }; result: AggregatedTransaction[] };
  get_net_flows_by_symbol: { kind: 'sync'; args: { startDate: string; endDate: string; source?: DataSource | null }; result: NetFlowBySymbol[] };
  list_cash_flows: { kind: 'sync'; args: { startDate?: string | null; endDate?: string | null; source?: DataSource | null }; result: CashFlow[] };
  add_manual_cash_flow: { kind: 'sync'; args: { effectiveDate: string; amount: number; flowType: string; description?: string | null; source?: DataSource | null }; result: CashFlow };
  delete_cash_flow: { kind: 'sync'; args: { id: number; source?: DataSource | null }; result: null };
  toggle_cash_flow_performance: { kind: 'sync'; args: { id: number; included: boolean; source?: DataSource | null }; result: null };
  get_modified_dietz: { kind: 'sync'; args: { days?: number | null; source?: DataSource | null }; result: ModifiedDietzResult };
  get_modified_dietz_flows: { kind: 'sync'; args: { days?: number | null; offset: number; limit: number; source?: DataSource | null }; result: CashFlow[] };
  list_allocation_decisions: { kind: 'sync'; args: { status?: string | null; source?: DataSource | null }; result: AllocationDecision[] };
  propose_allocation_decisions: { kind: 'sync'; args: { accountId?: string | null; lookbackDays?: number | null; source?: DataSource | null }; result: AllocationProposal[] };
  confirm_allocation_decision: { kind: 'sync'; args: { input: ConfirmDecisionInput; source?: DataSource | null }; result: number };
  dismiss_proposal: { kind: 'sync'; args: { input: ConfirmDecisionInput; source?: DataSource | null }; result: number };
  update_allocation_decision: { kind: 'sync'; args: { id: number; name?: string | null; notes?: string | null; source?: DataSource | null }; result: null };
  delete_allocation_decision: { kind: 'sync'; args: { id: number; source?: DataSource | null }; result: null };
  get_counterfactual: { kind: 'sync'; args: { decisionId: number; source?: DataSource | null }; result: CounterfactualResult };
  get_counterfactuals: { kind: 'sync'; args: { source?: DataSource | null }; result: CounterfactualResult[] };
  fetch_current_price: { kind: 'network'; args: { symbol: string; source?: DataSource | null }; result: FetchedPrice };
  refresh_decision_source_prices: { kind: 'network'; args: { source?: DataSource | null }; result: PriceRefreshResult };
  get_price_refresh_progress: { kind: 'sync'; args: Record<string, never>; result: RefreshProgress };
  get_sleeves: { kind: 'sync'; args: { source?: DataSource | null }; result: SleeveSummary[] };
  create_sleeve: { kind: 'sync'; args: { sleeveId: string; name: string; role?: string | null; notesMarkdown?: string | null; source?: DataSource | null }; result: SleeveSummary[] };
  update_sleeve: { kind: 'sync'; args: { sleeveId: string; name?: string | null; role?: string | null; notesMarkdown?: string | null; source?: DataSource | null }; result: SleeveSummary[] };
  delete_sleeve: { kind: 'sync'; args: { sleeveId: string; source?: DataSource | null }; result: SleeveSummary[] };
  reorder_sleeves: { kind: 'sync'; args: { sleeveIds: string[]; source?: DataSource | null }; result: SleeveSummary[] };
  add_symbol_to_sleeve: { kind: 'sync'; args: { sleeveId: string; symbol: string; source?: DataSource | null }; result: SleeveSummary[] };
  remove_symbol_from_sleeve: { kind: 'sync'; args: { sleeveId: string; symbol: string; source?: DataSource | null }; result: SleeveSummary[] };
  get_sleeve_value_history: { kind: 'sync'; args: { sleeveId: string; days?: number | null; source?: DataSource | null }; result: SleeveValuePoint[] };
  get_sleeve_transactions: { kind: 'sync'; args: { sleeveId: string; source?: DataSource | null }; result: SleeveTransaction[] };
  get_sleeve_snapshot_trades: { kind: 'sync'; args: { sleeveId: string; source?: DataSource | null }; result: SleeveTransaction[] };
  get_sleeve_flows: { kind: 'sync'; args: { dates: string[]; source?: DataSource | null }; result: SleeveFlowPeriod[] };
  get_sleeve_performance_history: { kind: 'sync'; args: { sleeveId: string; days?: number | null; source?: DataSource | null }; result: SleevePerformancePoint[] };
  get_sleeve_symbol_history: { kind: 'sync'; args: { sleeveId: string; source?: DataSource | null }; result: SleeveSymbolValuePoint[] };
  get_sleeve_top_member_history: { kind: 'sync'; args: { sleeveId: string; source?: DataSource | null }; result: SleeveSymbolValuePoint[] };
  fetch_benchmark_data_cmd: { kind: 'network'; args: { source?: DataSource | null }; result: string };
  get_benchmark_data_cmd: { kind: 'sync'; args: { indexSymbol: string; startDate?: string | null; endDate?: string | null; source?: DataSource | null }; result: IndexPricePoint[] };
  get_benchmark_status_cmd: { kind: 'sync'; args: { indexSymbol: string; source?: DataSource | null }; result: BenchmarkStatus };
  backup_database: { kind: 'sync'; args: { backupPath?: string | null }; result: string };
  check_backup_file: { kind: 'task'; args: { backupFilePath: string }; result: null };
  restore_database: { kind: 'task'; args: { backupFilePath: string }; result: string };
  check_database_file: { kind: 'task'; args: Record<string, never>; result: DatabaseNotice[] };
  import_yields_from_csv: { kind: 'sync'; args: { yieldsCsvPath: string; source?: DataSource | null }; result: EnrichmentResult };
  enrich_portfolio_with_categories: { kind: 'sync'; args: { lookupCsvPath: string; source?: DataSource | null }; result: EnrichmentResult };
  update_market_data_fields: { kind: 'sync'; args: { updates: MarketDataUpdate[]; source?: DataSource | null }; result: MarketDataUpdateResult };
  list_categories: { kind: 'sync'; args: { source?: DataSource | null }; result: string[] };
  create_category: { kind: 'sync'; args: { name: string; source?: DataSource | null }; result: string[] };
  rename_category: { kind: 'sync'; args: { oldCategory: string; newCategory: string; source?: DataSource | null }; result: string[] };
  delete_category: { kind: 'sync'; args: { name: string; source?: DataSource | null }; result: string[] };
  update_symbol_category: { kind: 'sync'; args: { symbol: string; newCategory: string; source?: DataSource | null }; result: string };
  reset_categories: { kind: 'sync'; args: { source?: DataSource | null }; result: string };
  list_cashlike_inclusions: { kind: 'sync'; args: { source?: DataSource | null }; result: string[] };
  list_cashlike_holdings: { kind: 'sync'; args: { source?: DataSource | null }; result: CashLikeHolding[] };
  add_cashlike_inclusion: { kind: 'sync'; args: { symbol: string; source?: DataSource | null }; result: string[] };
  remove_cashlike_inclusion: { kind: 'sync'; args: { symbol: string; source?: DataSource | null }; result: string[] };
  list_account_aliases: { kind: 'sync'; args: { source?: DataSource | null }; result: AccountAlias[] };
  list_account_id_summary: { kind: 'sync'; args: { source?: DataSource | null }; result: AccountIdSummary[] };
  set_account_alias: { kind: 'sync'; args: { input: SetAccountAliasInput; source?: DataSource | null }; result: null };
  delete_account_alias: { kind: 'sync'; args: { accountId: string; source?: DataSource | null }; result: null };
  create_snapshot: { kind: 'sync'; args: { snapshotDate?: string | null; source?: DataSource | null }; result: CreatedSnapshot };
  get_snapshot_holdings: { kind: 'sync'; args: { snapshotId: number; source?: DataSource | null }; result: SnapshotWithHoldings };
  get_portfolio_changes: { kind: 'sync'; args: { days?: number | null; source?: DataSource | null }; result: PortfolioChanges };
  get_portfolio_changes_by_id: { kind: 'sync'; args: { oldSnapshotId: number; newSnapshotId: number; source?: DataSource | null }; result: PortfolioChanges };
  get_portfolio_history: { kind: 'sync'; args: { days?: number | null; source?: DataSource | null }; result: SnapshotSummary[] };
  get_snapshots_summary: { kind: 'sync'; args: { source?: DataSource | null }; result: SnapshotsSummary };
  get_symbol_price_history: { kind: 'sync'; args: { symbol: string; days?: number | null; source?: DataSource | null }; result: PricePoint[] };
  import_fidelity_csvs: { kind: 'task'; args: { csvPaths: string[] }; result: HoldingsImportResult };
  get_onboarding_state: { kind: 'task'; args: Record<string, never>; result: OnboardingState };
  reconcile_onboarding_state: { kind: 'task'; args: Record<string, never>; result: null };
  complete_onboarding: { kind: 'task'; args: Record<string, never>; result: null };
  mark_export_done: { kind: 'task'; args: Record<string, never>; result: null };
}

// The commands declared to only read: their answers stay true until a
// command that may write is called.
export const queryCommands = [
  'health_check',
  'get_portfolio_data',
  'export_portfolio_json',
  'get_transactions_for_symbol',
  'get_aggregated_transactions_for_symbol',
  'get_net_flows_by_symbol',
  'list_cash_flows',
  'get_modified_dietz',
  'get_modified_dietz_flows',
  'list_allocation_decisions',
  'propose_allocation_decisions',
  'get_counterfactual',
  'get_counterfactuals',
  'get_price_refresh_progress',
  'get_sleeves',
  'get_sleeve_value_history',
  'get_sleeve_transactions',
  'get_sleeve_snapshot_trades',
  'get_sleeve_flows',
  'get_sleeve_performance_history',
  'get_sleeve_symbol_history',
  'get_sleeve_top_member_history',
  'get_benchmark_data_cmd',
  'get_benchmark_status_cmd',
  'check_backup_file',
  'list_categories',
  'list_cashlike_inclusions',
  'list_cashlike_holdings',
  'list_account_aliases',
  'list_account_id_summary',
  'get_snapshot_holdings',
  'get_portfolio_changes',
  'get_portfolio_changes_by_id',
  'get_portfolio_history',
  'get_snapshots_summary',
  'get_symbol_price_history',
  'get_onboarding_state',
] as const;
export type QueryCommand = (typeof queryCommands)[number];
