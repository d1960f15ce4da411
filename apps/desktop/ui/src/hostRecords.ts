// Written by zarn_vocabulary from the back end's record declarations: do not
// edit; `cmake --build build --target update_vocabulary` rewrites it.

// The records the commands take and answer with, their fields in the order
// the back end reads and writes them. An answer has every field, null where
// it has no value (a number that is not finite arrives as null too); an
// input's optional fields may be left out.

// The database a call is about.
export type DataSource = 'Demo' | 'Portfolio';

export interface AccountAlias {
  account_id: string;
  display_name: string;
  created_at: string | null;
  updated_at: string | null;
}

export interface AccountIdSummary {
  account_id: string;
  txn_count: number;
  most_recent_date: string | null;
  top_symbols: string[];
}

export interface AggregatedTransaction {
  order_date: string;
  symbol: string;
  action_type: string;
  net_quantity: number;
  weighted_avg_price: number;
  num_orders: number;
}

export interface AllocationDecision {
  id: number;
  account_id: string;
  name: string | null;
  notes: string | null;
  status: string;
  destination_type: string;
  idle_start: string | null;
  idle_end: string | null;
  confidence_score: number | null;
  confidence_factors_json: string | null;
  created_at: string | null;
  confirmed_at: string | null;
  updated_at: string | null;
  legs: DecisionLeg[];
}

export interface AllocationProposal {
  account_id: string;
  source_symbols: string[];
  destination_symbols: string[];
  destination_type: string;
  idle_start: string;
  idle_end: string;
  idle_days: number;
  total_proceeds: number;
  total_redeployed: number;
  leftover_cash: number;
  confidence_score: number;
  confidence_factors: ConfidenceFactors;
  rationale: string;
  legs: ProposalLeg[];
}

export interface BenchmarkStatus {
  has_data: boolean;
  record_count: number;
  earliest_date: string | null;
  latest_date: string | null;
}

export interface CashFlow {
  id: number;
  effective_date: string;
  amount: number;
  flow_type: string;
  status: string;
  included_in_performance: boolean;
  description: string | null;
  account_id: string | null;
  source: string;
}

export interface CashLikeHolding {
  symbol: string;
  keyword_match: boolean;
  user_included: boolean;
}

export interface ConfidenceFactors {
  timing: number;
  amount_match: number;
  idle_duration: number;
  cleanliness: number;
}

export interface ConfirmDecisionInput {
  account_id: string;
  name?: string | null;
  notes?: string | null;
  idle_start?: string | null;
  idle_end?: string | null;
  confidence_score?: number | null;
  confidence_factors_json?: string | null;
  legs: ConfirmLegInput[];
  destination_type?: string;
}

export interface ConfirmLegInput {
  transaction_id: number;
  role: string;
  amount_attributed: number;
}

export interface CounterfactualResult {
  decision_id: number;
  destination_type: string;
  sources: CounterfactualSourceRow[];
  actual_value: number | null;
  decision_delta: number | null;
  decision_delta_percent: number | null;
  price_needed_symbols: string[];
  days_open: number | null;
}

export interface CounterfactualSourceRow {
  symbol: string;
  attributed_shares: number;
  attributed_capital: number;
  current_price: number | null;
  price_needed: boolean;
  counterfactual_value: number | null;
  price_fetched_at: string | null;
}

export interface CreatedSnapshot {
  snapshot_id: number;
  snapshot_date: string;
  total_value: number;
  in_market_value: number;
  ballast_value: number;
  holdings_count: number;
}

export interface DatabaseNotice {
  text: string;
  restorable: string[];
}

export interface DecisionLeg {
  id: number;
  transaction_id: number;
  role: string;
  amount_attributed: number;
  order_date: string;
  symbol: string;
  action_type: string;
  quantity: number;
  price: number;
  amount: number;
}

export interface EnrichmentResult {
  categories_updated: number;
  market_data_inserted: number;
  market_data_updated: number;
  skipped: number;
}

export interface FetchedPrice {
  symbol: string;
  as_of_date: string;
  price: number;
}

export interface FlowFigures {
  startValue: number;
  endValue: number;
  netBuys: number;
  netSells: number;
  cashFlow: number;
  marketImpact: number;
}

export interface FlowPeriod {
  end_date: string;
  net_flow: number;
}

export interface HoldingsImportResult {
  symbols: number;
  holdings: number;
  total_value: number;
  snapshot_created: boolean;
  snapshot_date: string | null;
  rows_read: number;
  rows_skipped: number;
  skipped_rows: SkippedRow[];
  amount_read: number;
  amount_skipped: number;
  rows_noted: SkippedRow[];
  files_skipped: string[];
  files_without_cost: string[];
  downloads_replaced: ReplacedDownload[];
  accounts_kept: KeptAccount[];
}

export interface IndexPricePoint {
  price_date: string;
  close_price: number;
}

export interface KeptAccount {
  account: string;
  date: string;
  file: string;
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

export interface ModifiedDietzResult {
  start_date: string;
  end_date: string;
  beginning_value: number;
  ending_value: number;
  simple_return_pct: number;
  simple_change_dollar: number;
  dietz_return_pct: number;
  gain_ex_flows: number;
  net_external_flows: number;
  num_flows: number;
  flow_count: number;
  flow_periods: FlowPeriod[];
}

export interface NetFlowBySymbol {
  symbol: string;
  buyCost: number;
  sellProceeds: number;
  netQuantity: number;
}

export interface OnboardingState {
  state: string;
  step_export_done: boolean;
  step_import_done: boolean;
  step_structure_done: boolean;
  last_import_at: string | null;
  completed_at: string | null;
}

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

export interface PortfolioChanges {
  from_date: string;
  to_date: string;
  total_change: number;
  total_change_percent: number;
  in_market_change: number;
  ballast_change: number;
  oldest_snapshot: SnapshotSummary;
  newest_snapshot: SnapshotSummary;
}

export interface PortfolioSymbolRow {
  symbol: string;
  description: string;
  category: string;
  totalValue: number;
  totalQuantity: number;
  totalCostBasis: number | null;
  totalGainLoss: number | null;
  gainLossPercent: number | null;
  numAccounts: number;
  current_price: number | null;
  trailing_pe: number | null;
  number_of_shares: number | null;
  yield_30_day_sec: number | null;
  yield_12_month_trailing: number | null;
  estimatedAnnualIncome_high: number;
  estimatedAnnualIncome_low: number;
  rows: PortfolioAccountRow[];
  pending: boolean;
  cash: boolean;
}

export interface PricePoint {
  snapshotDate: string;
  currentPrice: number | null;
}

export interface PriceRefreshResult {
  symbols_attempted: string[];
  symbols_succeeded: string[];
  symbols_failed: [string, string][];
  completed_at: string;
}

export interface ProposalLeg {
  transaction_id: number;
  order_date: string;
  symbol: string;
  action_type: string;
  quantity: number;
  price: number;
  amount: number;
  amount_attributed: number;
}

export interface ReplacedDownload {
  file: string;
  account: string;
  date: string;
  by: string;
  same_moment: boolean;
}

export interface SetAccountAliasInput {
  account_id: string;
  display_name: string;
}

export interface SkippedRow {
  file: string;
  line: number;
  row: string;
  reason: string;
  amount: number | null;
}

export interface SleeveFlow {
  sleeveId: string;
  name: string;
  figures: FlowFigures;
  isNew: boolean;
}

export interface SleeveFlowPeriod {
  dateA: string;
  dateB: string;
  sleeves: SleeveFlow[];
  portfolio: FlowFigures;
}

export interface SleevePerformancePoint {
  snapshotDate: string;
  totalValue: number;
  totalCostBasis: number;
  gainLossPercent: number | null;
  isApproximate: number;
}

export interface SleeveSummary {
  sleeveId: string;
  name: string;
  role: string | null;
  notesMarkdown: string | null;
  displayOrder: number;
  symbolCount: number;
  totalValue: number;
  totalCostBasis: number;
  percentOfPortfolio: number;
  symbols: string[];
  createdAt: string;
  updatedAt: string;
}

export interface SleeveSymbolValuePoint {
  snapshotDate: string;
  symbol: string;
  totalValue: number;
}

export interface SleeveTransaction {
  order_date: string;
  symbol: string;
  action_type: string;
  net_quantity: number;
  weighted_avg_price: number;
  num_orders: number;
}

export interface SleeveValuePoint {
  snapshotDate: string;
  totalValue: number;
}

export interface SnapshotHolding {
  symbol: string;
  totalValue: number;
  gainLossDollar: number | null;
  gainLossPercent: number | null;
  quantity: number | null;
  currentPrice: number | null;
  category: string | null;
  accountPositions: number | null;
  pending: boolean;
  cash: boolean;
}

export interface SnapshotSummary {
  snapshot_id: number;
  snapshot_date: string;
  total_value: number;
  in_market_value: number;
  ballast_value: number;
  num_holdings: number;
}

export interface SnapshotWithHoldings {
  snapshot: SnapshotSummary;
  holdings: SnapshotHolding[];
}

export interface SnapshotsSummary {
  total_snapshots: number;
  from_date: string | null;
  to_date: string | null;
  current_snapshot: SnapshotSummary | null;
}

export interface TransactionImportResult {
  total_transactions_imported: number;
  duplicates_skipped: number;
  accounts_processed: string[];
  symbols_found: string[];
  import_date: string;
  flows_imported: number;
  flows_duplicates_skipped: number;
  rows_read: number;
  rows_skipped: number;
  skipped_rows: SkippedRow[];
  amount_read: number;
  amount_skipped: number;
  rows_noted: SkippedRow[];
  files_skipped: string[];
}

export interface TransactionRow {
  order_date: string;
  settlement_date: string;
  symbol: string;
  description: string;
  action_type: string;
  quantity: number;
  price: number;
  transaction_type: string;
  amount: number;
  commission: number;
  fees: number;
  account_id: string;
  account_name: string | null;
}
