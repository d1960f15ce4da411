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
  'plugin:dialog|open': { args: { options: FileDialogOptions }; result: string | string[] | null };
}

export type CommandName = keyof Commands;
export type ArgsOf<C extends CommandName> = Commands[C]['args'];
export type ResultOf<C extends CommandName> = Commands[C]['result'];
