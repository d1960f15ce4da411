import { formatDollarsCents, groupedNumber, inputNumber, sharesOf } from '../../format';
import { annualIncome, knownSum } from '../../income';
import type { MarketDataUpdate, PortfolioSymbolRow } from '../../records';

// Income and yield figures of the Yields screen, from the holdings list.

const num = (x: number | null | undefined): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);

export interface BondEntry {
  type: string;
  value: number;
  symbolList: string;
}

/** Holdings of one kind of yield: their symbols, their value and its share of the portfolio. */
export interface YieldGroup {
  symbols: string[];
  value: number;
  percent: number;
}

export interface YieldSummary {
  /** Income known > 0. */
  yielding: YieldGroup;
  /** A known yield of nothing. */
  nonYielding: YieldGroup;
  /** No yield known: their income is unknown, not none. */
  unknown: YieldGroup;
  /** The broker's pending line: part of the total, no holding. */
  pending: { value: number; percent: number };
  /** Null while no holding's yield is known. */
  totalAnnualIncome: number | null;
  totalPortfolioValue: number;
  /** Income over the yielding holdings' value; null without any. */
  weightedAvgYield: number | null;
  /** Income over the value of every holding whose yield is known; null without any. */
  knownYield: number | null;
  bondBreakdown: BondEntry[];
  totalBondPrincipal: number;
}

/** Tested in this order: "Treasury" alone is no bond type. */
export function bondType(category: string | null | undefined): string | null {
  const c = category ?? '';
  if (c.includes('Treasuries')) return 'Treasuries';
  if (c.includes('Municipal')) return 'Municipal Bond';
  if (c.includes('Bond')) return 'Bond';
  return null;
}

const bySymbol = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * The income figures, every one from the yield each holding's income is
 * estimated from. The groups and the pending line make up the total, their
 * shares rounded once as a set.
 */
export function yieldSummary(holdings: readonly PortfolioSymbolRow[], pending: number, totalPortfolioValue: number): YieldSummary {
  const groups = { yielding: [] as PortfolioSymbolRow[], nonYielding: [] as PortfolioSymbolRow[], unknown: [] as PortfolioSymbolRow[] };
  for (const h of holdings) {
    const income = annualIncome(h);
    if (income === null) groups.unknown.push(h);
    else if (income > 0) groups.yielding.push(h);
    else groups.nonYielding.push(h);
  }
  const valueOf = (list: readonly PortfolioSymbolRow[]) => list.reduce((s, h) => s + num(h.totalValue), 0);
  const values = [valueOf(groups.yielding), valueOf(groups.nonYielding), valueOf(groups.unknown), pending];
  const shares = sharesOf(values, totalPortfolioValue);
  const group = (list: readonly PortfolioSymbolRow[], i: number): YieldGroup => ({
    symbols: list.map((h) => h.symbol).sort(bySymbol),
    value: values[i] as number,
    percent: shares[i] as number,
  });
  const totalAnnualIncome = knownSum(holdings.map(annualIncome));
  const income = totalAnnualIncome ?? 0;
  const ratio = (whole: number) => (totalAnnualIncome !== null && whole > 0 ? (income / whole) * 100 : null);
  const bonds = new Map<string, { value: number; symbols: string[] }>();
  for (const h of holdings) {
    const type = bondType(h.category);
    if (type === null) continue;
    const entry = bonds.get(type) ?? { value: 0, symbols: [] };
    entry.value += num(h.totalValue);
    entry.symbols.push(h.symbol);
    bonds.set(type, entry);
  }
  const bondBreakdown = [...bonds.entries()]
    .map(([type, e]) => ({ type, value: e.value, symbolList: e.symbols.join(', ') }))
    .sort((a, b) => b.value - a.value);
  return {
    yielding: group(groups.yielding, 0),
    nonYielding: group(groups.nonYielding, 1),
    unknown: group(groups.unknown, 2),
    pending: { value: pending, percent: shares[3] as number },
    totalAnnualIncome,
    totalPortfolioValue,
    weightedAvgYield: ratio(values[0] as number),
    knownYield: ratio((values[0] as number) + (values[1] as number)),
    bondBreakdown,
    totalBondPrincipal: bondBreakdown.reduce((s, b) => s + b.value, 0),
  };
}

export type YieldsSortKey = 'yield' | 'symbol' | 'value' | 'income';
export interface YieldsSort {
  key: YieldsSortKey;
  dir: 'asc' | 'desc';
}

export const defaultYieldsSort: YieldsSort = { key: 'yield', dir: 'desc' };

export function nextYieldsSort(current: YieldsSort, key: YieldsSortKey): YieldsSort {
  if (current.key === key) return { key, dir: current.dir === 'asc' ? 'desc' : 'asc' };
  return { key, dir: key === 'symbol' ? 'asc' : 'desc' };
}

/** Stable: holdings that compare equal keep the list order. */
export function sortYields(holdings: readonly PortfolioSymbolRow[], sort: YieldsSort): PortfolioSymbolRow[] {
  const compare = (a: PortfolioSymbolRow, b: PortfolioSymbolRow): number => {
    if (sort.key === 'symbol') return a.symbol.localeCompare(b.symbol);
    if (sort.key === 'value') return num(a.totalValue) - num(b.totalValue);
    if (sort.key === 'income') return num(annualIncome(a)) - num(annualIncome(b));
    return num(a.yield_12_month_trailing) - num(b.yield_12_month_trailing);
  };
  return [...holdings].sort((a, b) => (sort.dir === 'asc' ? compare(a, b) : -compare(a, b)));
}

export type EditField = 'trailing_pe' | 'yield_12_month_trailing';

/** What an edit field holds, in words, for the field's accessible name. */
export const editFieldWords: Record<EditField, string> = {
  trailing_pe: 'price-to-earnings ratio',
  yield_12_month_trailing: '12-month yield (%)',
};

/** The text an edit field starts with, and the text an edit is compared to. */
export function storedEditText(value: number | null | undefined): string {
  return value == null || value === 0 ? '' : inputNumber(value, 2);
}

/** The accessible name of a holding's edit field; the focus finds the field again by it. */
export const editFieldLabel = (symbol: string, field: EditField): string => `${symbol} ${editFieldWords[field]}`;

/** What a saved edit is said to have done. */
export function editSavedText(symbol: string, field: EditField, value: number | null): string {
  return value === null ? `Cleared ${editFieldLabel(symbol, field)}.` : `Saved ${editFieldLabel(symbol, field)}: ${storedEditText(value)}.`;
}

/** None for an empty text, a number, or invalid. */
export function parseEditValue(text: string): { value: number | null } | null {
  if (text.trim() === '') return { value: null };
  const n = Number(text);
  return Number.isFinite(n) ? { value: n } : null;
}

/** A typed figure changes only what it names: a 12-month yield keeps the broker's 30-day SEC yield. */
export function marketDataUpdate(symbol: string, field: EditField, value: number | null): MarketDataUpdate {
  if (field === 'trailing_pe') return { symbol, trailing_pe: value };
  return { symbol, trailing_yield: value };
}

/** "—" for a missing or zero figure, else the figure with at most two decimals, or as dollars and cents. */
export function figureOrDash(x: number | null | undefined, kind: 'number' | 'money' = 'number', locale?: string): string {
  if (x == null || x === 0) return '—';
  return kind === 'money' ? formatDollarsCents(x, locale) : groupedNumber(x, 2, locale);
}
