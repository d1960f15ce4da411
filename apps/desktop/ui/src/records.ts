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

export interface SetAccountAliasInput {
  account_id: string;
  display_name: string;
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

export interface NetFlowBySymbol {
  symbol: string;
  buyCost: number;
  sellProceeds: number;
  netQuantity: number;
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
