import { countText, percentOf, sharesOf } from '../../format';
import type { PortfolioSymbolRow, SleeveSummary } from '../../records';

type Holding = Pick<PortfolioSymbolRow, 'symbol' | 'totalValue' | 'category' | 'totalGainLoss' | 'totalCostBasis'>;

export function sleevedSymbols(sleeves: readonly SleeveSummary[]): Set<string> {
  return new Set(sleeves.flatMap((s) => s.symbols));
}

export interface UnsleevedHolding {
  symbol: string;
  value: number;
  category: string;
}

export function unsleevedHoldings(holdings: readonly Holding[], sleeves: readonly SleeveSummary[]): UnsleevedHolding[] {
  const sleeved = sleevedSymbols(sleeves);
  return holdings
    .filter((h) => !sleeved.has(h.symbol))
    .map((h) => ({ symbol: h.symbol, value: h.totalValue ?? 0, category: h.category ?? '' }));
}

export function sleevedTotal(sleeves: readonly SleeveSummary[]): number {
  return sleeves.reduce((sum, s) => sum + (s.totalValue ?? 0), 0);
}

/** Unsleeved capital: the holdings in no sleeve (the pending-activity line is a line of its own). */
export function unsleevedTotal(unsleeved: ReadonlyArray<{ value: number }>): number {
  return unsleeved.reduce((sum, h) => sum + h.value, 0);
}

export interface SleeveShares {
  sleeves: number[];
  unsleeved: number;
  pending: number;
  /** The sleeves' shares added: the "Total Sleeved" line. */
  sleeved: number;
}

/**
 * The shares of the sleeves, the unsleeved capital and the pending activity
 * in the portfolio's total they make up together, rounded once, so that they
 * add up to 100.0 %.
 */
export function sleeveShares(sleeveValues: readonly number[], unsleevedValue: number, pending: number): SleeveShares {
  const whole = sleeveValues.reduce((a, b) => a + b, unsleevedValue + pending);
  const shares = sharesOf([...sleeveValues, unsleevedValue, pending], whole);
  const sleeves = shares.slice(0, sleeveValues.length);
  // Added in tenths: the sum of the rounded shares, without a float's residue.
  const sleeved = sleeves.reduce((a, b) => a + Math.round(b * 10), 0) / 10;
  return { sleeves, unsleeved: shares[sleeveValues.length] ?? 0, pending: shares[sleeveValues.length + 1] ?? 0, sleeved };
}

/** The current holdings among a sleeve's members, by value descending; members no longer held are left out. */
export function sleeveHoldings<H extends Holding>(holdings: readonly H[], sleeve: SleeveSummary): H[] {
  const members = new Set(sleeve.symbols);
  return holdings.filter((h) => members.has(h.symbol)).sort((a, b) => (b.totalValue ?? 0) - (a.totalValue ?? 0));
}

export interface AllTimeGain {
  /** Null when no holding has a known gain: none held (an empty sleeve gains nothing), or none whose cost is known. */
  gain: number | null;
  percent: number;
}

/** Summed unrealized gain over summed cost basis of the holdings whose gain is known; 0 % without a basis. */
export function allTimeGain(holdings: readonly Holding[]): AllTimeGain {
  const known = holdings.filter((h) => h.totalGainLoss !== null);
  if (known.length === 0) return { gain: null, percent: 0 };
  let gain = 0;
  let basis = 0;
  for (const h of known) {
    gain += h.totalGainLoss ?? 0;
    basis += h.totalCostBasis ?? 0;
  }
  return { gain, percent: basis > 0 ? (gain / basis) * 100 : 0 };
}

/** The category tag of an unsleeved chip: the text after the last separator. */
export function categoryTag(category: string): string {
  const at = category.lastIndexOf(' - ');
  return at < 0 ? category : category.slice(at + 3);
}

/** The heading figures of a capital zone. */
export function zoneTotals(
  items: ReadonlyArray<{ value: number }>,
  portfolioTotal: number,
  totalValue?: number,
  percent?: number,
): { total: number; percent: number } {
  const total = totalValue ?? items.reduce((s, i) => s + i.value, 0);
  return { total, percent: percent ?? (portfolioTotal > 0 ? (total / portfolioTotal) * 100 : 0) };
}

export function shareOfSleeve(value: number, sleeveValue: number): string {
  return sleeveValue > 0 ? percentOf(value, sleeveValue) : '0.0';
}

export function accountsText(n: number): string {
  return countText(n, 'acct');
}

export function unsleevedHint(count: number, keyLabel: string): string {
  const base = 'Drag symbols into sleeves to assign capital intent.';
  return count >= 2 ? `${base} ${keyLabel}+Click to multi-select.` : base;
}
