import { minus } from './format';
import { annualIncome, knownSum } from './income';
import type { PortfolioSymbolRow, SleevePerformancePoint, SleeveSummary, SnapshotHolding, SnapshotSummary } from './records';

export interface PortfolioSummary {
  totalSymbols: number;
  totalAccounts: number;
  totalValue: number;
  /** Null while no holding has a yield to estimate from: unknown, not none. */
  estimatedIncome: number | null;
}

/** Where a reader finds the yields an unknown income waits for. */
export const incomeUnknownNote = 'no yields yet: Settings › Import Yields Data';


/** Shown while there are no holdings, and in the web preview. */
export const previewSummary: PortfolioSummary = {
  totalValue: 0,
  totalSymbols: 3,
  totalAccounts: 5,
  estimatedIncome: 0,
};

const num = (x: number | null | undefined): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);

/** The holdings list apart from the broker's pending-activity line, and that line's value (0 without one). */
export interface ListedPortfolio {
  holdings: PortfolioSymbolRow[];
  pending: number;
}

export function splitPendingLine(rows: readonly PortfolioSymbolRow[]): ListedPortfolio {
  const holdings: PortfolioSymbolRow[] = [];
  let pending = 0;
  for (const row of rows) {
    if (row.pending) pending += num(row.totalValue);
    else holdings.push(row);
  }
  return { holdings, pending };
}

/** The portfolio's total: the holdings and the pending line, as the broker's account total and the snapshots count it. */
export function summarize(holdings: readonly PortfolioSymbolRow[], pending = 0): PortfolioSummary {
  if (holdings.length === 0 && pending === 0) return previewSummary;
  const accounts = new Set<string>();
  let totalValue = pending;
  for (const h of holdings) {
    for (const row of h.rows) accounts.add(row.account);
    totalValue += num(h.totalValue);
  }
  return { totalSymbols: holdings.length, totalAccounts: accounts.size, totalValue, estimatedIncome: knownSum(holdings.map(annualIncome)) };
}

export interface PortfolioDelta {
  previousDate: string;
  dollarChange: number;
  percentChange: number | null;
}

export type SnapshotDelta =
  | { status: 'NEW'; previousDate: string }
  | { status?: undefined; pct: number; dollarChange: number; previousDate: string };

export type SnapshotDeltas = Record<string, SnapshotDelta>;

/** Newest against previous snapshot; the history is newest first. */
/** The newest two snapshots of a history answer, newest first, or null when it has fewer. */
export function comparedSnapshots(history: unknown): [SnapshotSummary, SnapshotSummary] | null {
  const [newest, previous]: unknown[] = Array.isArray(history) ? history : [];
  return newest && previous ? [newest as SnapshotSummary, previous as SnapshotSummary] : null;
}

export function portfolioDeltaFrom(history: readonly SnapshotSummary[]): PortfolioDelta | null {
  const [newest, previous] = history;
  if (!newest || !previous) return null;
  const before = num(previous.total_value);
  const change = num(newest.total_value) - before;
  return {
    previousDate: previous.snapshot_date,
    dollarChange: change,
    percentChange: before > 0 ? (change / before) * 100 : null,
  };
}

/**
 * A holding's change between two snapshots: the change of its stored value,
 * as a percent of the value before taken at its size, so that the sign is
 * the holder's gain (a short call from −$850 to −$125 gained $725, +85.29 %).
 * Null where there was no value before to compare with.
 */
export function valueChange(before: number, after: number): { pct: number; dollarChange: number } | null {
  if (before === 0) return null;
  const dollarChange = after - before;
  return { pct: (dollarChange / Math.abs(before)) * 100, dollarChange };
}

/** Per symbol of the newest snapshot: its value's change since the previous one, or NEW. */
export function snapshotDeltasFrom(
  newest: readonly SnapshotHolding[],
  previous: readonly SnapshotHolding[],
  previousDate: string,
): SnapshotDeltas {
  const before = new Map(previous.map((h) => [h.symbol, h]));
  const deltas: SnapshotDeltas = {};
  for (const h of newest) {
    const p = before.get(h.symbol);
    if (!p) {
      deltas[h.symbol] = { status: 'NEW', previousDate };
      continue;
    }
    const change = valueChange(num(p.totalValue), num(h.totalValue));
    if (change) deltas[h.symbol] = { ...change, previousDate };
  }
  return deltas;
}

export type DeltaTone = 'positive' | 'negative' | 'neutral';

/** Moves within ±0.1 % read as flat. */
export function deltaTone(pct: number): DeltaTone {
  if (pct > 0.1) return 'positive';
  if (pct < -0.1) return 'negative';
  return 'neutral';
}

export type HoldingsSort = 'value' | 'gainDollar' | 'gainPercent' | 'daily' | 'symbol';

export const holdingsSorts: ReadonlyArray<{ key: HoldingsSort; label: string }> = [
  { key: 'value', label: 'Value' },
  { key: 'gainDollar', label: '$ Gain' },
  { key: 'gainPercent', label: '% Gain' },
  { key: 'daily', label: '% Daily' },
  { key: 'symbol', label: 'A-Z' },
];

const orNegInf = (x: number | null | undefined): number =>
  typeof x === 'number' && !Number.isNaN(x) ? x : Number.NEGATIVE_INFINITY;

// Written out so that two minus-infinities compare equal (their difference is NaN).
function descending(a: number, b: number): number {
  if (a === b) return 0;
  return a > b ? -1 : 1;
}

export function sortHoldings(
  holdings: readonly PortfolioSymbolRow[],
  sort: HoldingsSort,
  deltas: SnapshotDeltas,
): PortfolioSymbolRow[] {
  const daily = (h: PortfolioSymbolRow): number => {
    const d = deltas[h.symbol];
    return d && d.status !== 'NEW' ? orNegInf(d.pct) : Number.NEGATIVE_INFINITY;
  };
  const compare: Record<HoldingsSort, (a: PortfolioSymbolRow, b: PortfolioSymbolRow) => number> = {
    value: (a, b) => descending(orNegInf(a.totalValue), orNegInf(b.totalValue)),
    gainDollar: (a, b) => descending(orNegInf(a.totalGainLoss), orNegInf(b.totalGainLoss)),
    gainPercent: (a, b) => descending(orNegInf(a.gainLossPercent), orNegInf(b.gainLossPercent)),
    daily: (a, b) => descending(daily(a), daily(b)),
    symbol: (a, b) => a.symbol.localeCompare(b.symbol),
  };
  return [...holdings].sort(compare[sort]);
}

/** Account labels set in Settings, by the account as the broker names it. */
export type AccountAliases = Readonly<Record<string, string>>;

/** The name an account is shown by: its label when one is set. */
export function accountLabel(account: string, aliases: AccountAliases): string {
  return aliases[account] ?? account;
}

/** A holding matches by its symbol, its description, or an account's number or label. */
export function matchesSearch(holding: PortfolioSymbolRow, search: string, aliases: AccountAliases = {}): boolean {
  if (search === '') return true;
  const needle = search.toLowerCase();
  return (
    holding.symbol.toLowerCase().includes(needle) ||
    holding.description.toLowerCase().includes(needle) ||
    holding.rows.some((row) => row.account.toLowerCase().includes(needle) || accountLabel(row.account, aliases).toLowerCase().includes(needle))
  );
}

export function visibleHoldings(
  holdings: readonly PortfolioSymbolRow[],
  sort: HoldingsSort,
  search: string,
  deltas: SnapshotDeltas,
  aliases: AccountAliases = {},
): PortfolioSymbolRow[] {
  return sortHoldings(holdings, sort, deltas).filter((h) => matchesSearch(h, search, aliases));
}

/** Class of a signed text: "+…" gains, "-…" losses, nothing for "" and "--". */
export function gainClass(text: string): string {
  if (text.startsWith('+')) return 'gain-positive';
  if ((text.startsWith('-') && text !== '--') || text.startsWith(minus)) return 'gain-negative';
  return '';
}

export interface SleeveChange {
  sleeveId: string;
  name: string;
  dollarChange: number;
  percentChange: number | null;
  previousDate: string;
}

/**
 * Each sleeve's change of gain between its last two snapshots, against cost
 * as the cost-basis return counts it, so money put into or taken out of a
 * sleeve (a deposit into its money market, a purchase) is no move; its
 * percent is of the value before.
 */
export function leadingSleeveChanges(
  sleeves: readonly SleeveSummary[],
  performance: Readonly<Record<string, readonly SleevePerformancePoint[]>>,
): SleeveChange[] {
  const changes: SleeveChange[] = [];
  for (const sleeve of sleeves) {
    const points = performance[sleeve.sleeveId];
    if (!points || points.length < 2) continue;
    const last = points[points.length - 1] as SleevePerformancePoint;
    const before = points[points.length - 2] as SleevePerformancePoint;
    const gain = (p: SleevePerformancePoint) => num(p.totalValue) - num(p.totalCostBasis);
    const change = gain(last) - gain(before);
    const base = num(before.totalValue);
    changes.push({
      sleeveId: sleeve.sleeveId,
      name: sleeve.name,
      dollarChange: change,
      percentChange: base > 0 ? (change / base) * 100 : null,
      previousDate: before.snapshotDate,
    });
  }
  return changes.sort((a, b) => descending(Math.abs(a.dollarChange), Math.abs(b.dollarChange)));
}

export type LeadingSleeve =
  | { state: 'no-sleeves' }
  | { state: 'no-history' }
  | ({ state: 'ok' } & SleeveChange);

export function leadingSleeve(
  sleeves: readonly SleeveSummary[],
  changes: readonly SleeveChange[],
  index: number,
): LeadingSleeve {
  if (sleeves.length === 0) return { state: 'no-sleeves' };
  const entry = changes[Math.min(index, changes.length - 1)];
  if (!entry) return { state: 'no-history' };
  return { state: 'ok', ...entry };
}
