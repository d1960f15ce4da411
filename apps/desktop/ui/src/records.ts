import type {
  AccountAlias,
  AccountIdSummary,
  AllocationDecision,
  AllocationProposal,
  ConfirmDecisionInput,
  CounterfactualResult,
  FetchedPrice,
  PriceRefreshResult,
} from './decisions/records';

// The JSON answers of the desktop program's commands, field names exactly as
// the back end writes them (camelCase and snake_case mixed where it mixes them).
// Absent values and non-finite numbers arrive as null.

export type DataSource = 'Demo' | 'Portfolio';

export interface PortfolioAccountRow {
  account: string;
  description: string;
  currentValue: number;
  quantity: string;
  lastPrice: string;
  gainLoss: string;
  gainLossPercent: string;
  costBasis: string;
  purchasePrice: string;
}

export interface PortfolioSymbolRow {
  symbol: string;
  description: string;
  category: string;
  totalValue: number | null;
  totalQuantity: number | null;
  totalCostBasis: number | null;
  totalGainLoss: number | null;
  gainLossPercent: number | null;
  numAccounts: number;
  current_price: number | null;
  trailing_pe: number | null;
  number_of_shares: number | null;
  yield_30_day_sec: number | null;
  yield_12_month_trailing: number | null;
  estimatedAnnualIncome_high: number | null;
  estimatedAnnualIncome_low: number | null;
  rows: PortfolioAccountRow[];
}

export interface SnapshotSummary {
  snapshot_id: number;
  snapshot_date: string;
  total_value: number | null;
  in_market_value: number | null;
  ballast_value: number | null;
  num_holdings: number;
}

export interface SnapshotHolding {
  symbol: string;
  totalValue: number | null;
  gainLossDollar: number | null;
  gainLossPercent: number | null;
  quantity: number | null;
  currentPrice: number | null;
  category: string | null;
  accountPositions: number | null;
}

export interface SnapshotWithHoldings {
  snapshot: SnapshotSummary;
  holdings: SnapshotHolding[];
}

export interface SleeveSummary {
  sleeveId: string;
  name: string;
  role: string | null;
  notesMarkdown: string | null;
  displayOrder: number;
  symbolCount: number;
  totalValue: number | null;
  totalCostBasis: number | null;
  percentOfPortfolio: number | null;
  symbols: string[];
  createdAt: string;
  updatedAt: string;
}

export interface SleeveValuePoint {
  snapshotDate: string;
  totalValue: number | null;
}

export interface SleeveTransaction {
  order_date: string;
  symbol: string;
  action_type: string;
  net_quantity: number | null;
  weighted_avg_price: number | null;
  num_orders: number;
}

export interface SleevePerformancePoint {
  snapshotDate: string;
  totalValue: number | null;
  totalCostBasis: number | null;
  gainLossPercent: number | null;
  isApproximate: number;
}

export interface SleeveSymbolValuePoint {
  snapshotDate: string;
  symbol: string;
  totalValue: number | null;
}

export interface OnboardingState {
  state: string;
  step_export_done: boolean;
  step_import_done: boolean;
  step_structure_done: boolean;
  last_import_at: string | null;
  completed_at: string | null;
}

export interface HoldingsImportResult {
  symbols: number;
  holdings: number;
  total_value: number | null;
  snapshot_created: boolean;
  snapshot_date: string | null;
}

export interface TransactionImportResult {
  total_transactions_imported: number;
  duplicates_skipped: number;
  accounts_processed: string[];
  symbols_found: string[];
  import_date: string;
  flows_imported: number;
  flows_duplicates_skipped: number;
}

export interface EnrichmentResult {
  categories_updated: number;
  market_data_inserted: number;
  market_data_updated: number;
  skipped: number;
}

export interface CreatedSnapshot {
  snapshot_id: number;
  snapshot_date: string;
  total_value: number | null;
  in_market_value: number | null;
  ballast_value: number | null;
  holdings_count: number;
}

export interface SnapshotsSummary {
  total_snapshots: number;
  from_date: string | null;
  to_date: string | null;
  current_snapshot: SnapshotSummary | null;
}

export interface BenchmarkStatus {
  has_data: boolean;
  record_count: number;
  earliest_date: string | null;
  latest_date: string | null;
}

export interface MarketDataUpdate {
  symbol: string;
  trailing_yield?: number | null;
  yield_30_day_sec?: number | null;
  trailing_pe?: number | null;
  current_price?: number | null;
}

export interface MarketDataUpdateResult {
  total_updated: number;
  successful: number;
  failed: number;
  message: string;
}

export interface PricePoint {
  snapshotDate: string;
  currentPrice: number | null;
}

export interface AggregatedTransaction {
  order_date: string;
  action_type: string;
  net_quantity: number | null;
  weighted_avg_price: number | null;
  num_orders: number;
}

export interface TransactionRow {
  order_date: string;
  settlement_date: string;
  symbol: string;
  description: string;
  action_type: string;
  quantity: number | null;
  price: number | null;
  transaction_type: string;
  amount: number | null;
  commission: number | null;
  fees: number | null;
  account_id: string;
  account_name: string | null;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface FileDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: FileFilter[];
  title?: string;
}

export interface PortfolioChanges {
  from_date: string;
  to_date: string;
  total_change: number | null;
  total_change_percent: number | null;
  in_market_change: number | null;
  ballast_change: number | null;
  oldest_snapshot: SnapshotSummary;
  newest_snapshot: SnapshotSummary;
}

export interface CashFlow {
  id: number;
  effective_date: string;
  amount: number | null;
  flow_type: string;
  status: string;
  included_in_performance: boolean;
  description: string | null;
  account_id: string | null;
  source: string;
}

export interface ModifiedDietzResult {
  start_date: string;
  end_date: string;
  beginning_value: number | null;
  ending_value: number | null;
  simple_return_pct: number | null;
  simple_change_dollar: number | null;
  dietz_return_pct: number | null;
  gain_ex_flows: number | null;
  net_external_flows: number | null;
  num_flows: number;
  flows: CashFlow[];
}

export interface IndexPricePoint {
  price_date: string;
  close_price: number | null;
}

type NoArgs = Record<string, never>;
type SleeveArgs = { sleeveId: string };

// Every command the page sends: its arguments (without `source`, which
// `invokeForSource` adds) and the JSON it answers with.
export interface Commands {
  get_portfolio_data: { args: NoArgs; result: PortfolioSymbolRow[] };
  get_portfolio_history: { args: { days: number | null }; result: SnapshotSummary[] };
  get_snapshot_holdings: { args: { snapshotId: number }; result: SnapshotWithHoldings };
  get_sleeves: { args: NoArgs; result: SleeveSummary[] };
  get_sleeve_value_history: { args: SleeveArgs; result: SleeveValuePoint[] };
  get_sleeve_transactions: { args: SleeveArgs; result: SleeveTransaction[] };
  get_sleeve_performance_history: { args: SleeveArgs; result: SleevePerformancePoint[] };
  get_sleeve_symbol_history: { args: SleeveArgs; result: SleeveSymbolValuePoint[] };
  list_cashlike_inclusions: { args: NoArgs; result: string[] };
  list_categories: { args: NoArgs; result: string[] };
  get_onboarding_state: { args: NoArgs; result: OnboardingState };
  mark_export_done: { args: NoArgs; result: null };
  complete_onboarding: { args: NoArgs; result: null };
  import_fidelity_csvs: { args: { csvPaths: string[] }; result: HoldingsImportResult };
  get_symbol_price_history: { args: { symbol: string; days: number | null }; result: PricePoint[] };
  get_aggregated_transactions_for_symbol: {
    args: { symbol: string; startDate: string | null; endDate: string | null };
    result: AggregatedTransaction[];
  };
  get_transactions_for_symbol: {
    args: { symbol: string; startDate: string | null; endDate: string | null };
    result: TransactionRow[];
  };
  update_market_data_fields: { args: { updates: MarketDataUpdate[] }; result: MarketDataUpdateResult };
  add_cashlike_inclusion: { args: { symbol: string }; result: string[] };
  remove_cashlike_inclusion: { args: { symbol: string }; result: string[] };
  open_downloads_folder: { args: NoArgs; result: null };
  import_transaction_csvs: { args: { csvPaths: string[] }; result: TransactionImportResult };
  import_yields_from_csv: { args: { yieldsCsvPath: string }; result: EnrichmentResult };
  backup_database: { args: { backupPath?: string }; result: string };
  restore_database: { args: { backupFilePath: string }; result: string };
  enrich_portfolio_with_categories: { args: { lookupCsvPath: string }; result: EnrichmentResult };
  reset_categories: { args: NoArgs; result: string };
  create_snapshot: { args: { snapshotDate: null }; result: CreatedSnapshot };
  get_snapshots_summary: { args: NoArgs; result: SnapshotsSummary };
  fetch_benchmark_data_cmd: { args: NoArgs; result: string };
  get_benchmark_status_cmd: { args: { indexSymbol: string }; result: BenchmarkStatus };
  list_account_aliases: { args: NoArgs; result: AccountAlias[] };
  list_account_id_summary: { args: NoArgs; result: AccountIdSummary[] };
  set_account_alias: { args: { input: { account_id: string; display_name: string } }; result: null };
  delete_account_alias: { args: { accountId: string }; result: null };
  list_allocation_decisions: { args: { status: null }; result: AllocationDecision[] };
  propose_allocation_decisions: { args: { accountId: null; lookbackDays: number }; result: AllocationProposal[] };
  confirm_allocation_decision: { args: { input: ConfirmDecisionInput }; result: number };
  dismiss_proposal: { args: { input: ConfirmDecisionInput }; result: number };
  delete_allocation_decision: { args: { id: number }; result: null };
  get_counterfactual: { args: { decisionId: number }; result: CounterfactualResult };
  fetch_current_price: { args: { symbol: string }; result: FetchedPrice };
  refresh_decision_source_prices: { args: NoArgs; result: PriceRefreshResult };
  get_portfolio_changes: { args: { days: number | null }; result: PortfolioChanges };
  get_portfolio_changes_by_id: { args: { oldSnapshotId: number; newSnapshotId: number }; result: PortfolioChanges };
  get_modified_dietz: { args: { days: number | null }; result: ModifiedDietzResult };
  get_benchmark_data_cmd: { args: { indexSymbol: string }; result: IndexPricePoint[] };
  add_manual_cash_flow: {
    args: { effectiveDate: string; amount: number; flowType: string; description: string | null };
    result: CashFlow;
  };
  toggle_cash_flow_performance: { args: { id: number; included: boolean }; result: null };
  delete_cash_flow: { args: { id: number }; result: null };
  'plugin:dialog|open': { args: { options: FileDialogOptions }; result: string | string[] | null };
}

export type CommandName = keyof Commands;
export type ArgsOf<C extends CommandName> = Commands[C]['args'];
export type ResultOf<C extends CommandName> = Commands[C]['result'];
