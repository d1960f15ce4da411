import { formatDollarsCents, groupedNumber } from '../../format';
import { incomeKnown } from '../../portfolio';
import type { MarketDataUpdate, PortfolioSymbolRow } from '../../records';

// Income and yield figures of the Yields screen, from the holdings list.

const num = (x: number | null | undefined): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);

export interface BondEntry {
  type: string;
  value: number;
  symbolList: string;
}

export interface YieldSummary {
  yieldingSymbolsCount: number;
  nonYieldingSymbols: string[];
  nonYieldingSymbolsCount: number;
  /** Null while no holding has a 30-day SEC yield: unknown, not none. */
  totalAnnualIncome: number | null;
  yieldingAssetsValue: number;
  nonYieldingAssetsValue: number;
  totalPortfolioValue: number;
  yieldingAssetsPercent: number;
  nonYieldingAssetsPercent: number;
  weightedAvgYield: number;
  totalPortfolioYield: number;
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

const share = (part: number, whole: number): number => (whole > 0 ? (part / whole) * 100 : 0);

/**
 * The income figures, every one from the 30-day SEC yield the back end
 * estimates the income from: a holding is yielding when it has an income.
 */
export function yieldSummary(holdings: readonly PortfolioSymbolRow[], totalPortfolioValue: number): YieldSummary {
  const yielding = holdings.filter((h) => num(h.estimatedAnnualIncome_high) > 0);
  const nonYielding = holdings.filter((h) => num(h.estimatedAnnualIncome_high) <= 0);
  const nonYieldingSymbols = nonYielding.map((h) => h.symbol).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const totalAnnualIncome = yielding.reduce((s, h) => s + num(h.estimatedAnnualIncome_high), 0);
  const yieldingAssetsValue = yielding.reduce((s, h) => s + num(h.totalValue), 0);
  const nonYieldingAssetsValue = nonYielding.reduce((s, h) => s + num(h.totalValue), 0);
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
    yieldingSymbolsCount: yielding.length,
    nonYieldingSymbols,
    nonYieldingSymbolsCount: nonYieldingSymbols.length,
    totalAnnualIncome: incomeKnown(holdings) ? totalAnnualIncome : null,
    yieldingAssetsValue,
    nonYieldingAssetsValue,
    totalPortfolioValue,
    yieldingAssetsPercent: share(yieldingAssetsValue, totalPortfolioValue),
    nonYieldingAssetsPercent: share(nonYieldingAssetsValue, totalPortfolioValue),
    weightedAvgYield: share(totalAnnualIncome, yieldingAssetsValue),
    totalPortfolioYield: share(totalAnnualIncome, totalPortfolioValue),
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
    if (sort.key === 'income') return num(a.estimatedAnnualIncome_high) - num(b.estimatedAnnualIncome_high);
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
  return value == null || value === 0 ? '' : value.toFixed(2);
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

/** Why a typed figure cannot be one of its field, in the user's words; null when it can be. */
export function editProblem(field: EditField, value: number | null): string | null {
  if (value === null) return null;
  if (field === 'yield_12_month_trailing') {
    if (value < 0) return 'A yield cannot be below 0 %. Enter 0 or more, or clear the field.';
    if (value > 100) return 'Enter the yield in percent, from 0 to 100 (3.5 for a yield of 3.5 %).';
  }
  if (field === 'trailing_pe' && Math.abs(value) > 10_000) return 'Enter a price-to-earnings ratio from -10,000 to 10,000.';
  return null;
}

/** A typed 12-month yield also replaces the 30-day SEC yield that the income estimates use. */
export function marketDataUpdate(symbol: string, field: EditField, value: number | null): MarketDataUpdate {
  if (field === 'trailing_pe') return { symbol, trailing_pe: value };
  return { symbol, trailing_yield: value, yield_30_day_sec: value };
}

/** "—" for a missing or zero figure, else the figure with at most two decimals, or as dollars and cents. */
export function figureOrDash(x: number | null | undefined, kind: 'number' | 'money' = 'number', locale?: string): string {
  if (x == null || x === 0) return '—';
  return kind === 'money' ? formatDollarsCents(x, locale) : groupedNumber(x, 2, locale);
}
