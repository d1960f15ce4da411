import type { PortfolioSymbolRow } from './records';

// A holding's income is estimated from one yield: its 30-day SEC yield, else
// its 12-month yield. Without either it is unknown, never a known zero.

export type IncomeFields = Pick<PortfolioSymbolRow, 'yield_30_day_sec' | 'yield_12_month_trailing' | 'estimatedAnnualIncome_high' | 'estimatedAnnualIncome_low'>;

const known = (x: number | null | undefined): x is number => typeof x === 'number' && Number.isFinite(x);

/** The yield the holding's income is estimated from, in percent; null while it has none. */
export function incomeYield(h: IncomeFields): number | null {
  if (known(h.yield_30_day_sec)) return h.yield_30_day_sec;
  if (known(h.yield_12_month_trailing)) return h.yield_12_month_trailing;
  return null;
}

/** The holding's estimated annual income, as the back end estimates it from that yield; null while unknown. */
export function annualIncome(h: IncomeFields): number | null {
  if (known(h.yield_30_day_sec)) return h.estimatedAnnualIncome_high ?? 0;
  if (known(h.yield_12_month_trailing)) return h.estimatedAnnualIncome_low ?? 0;
  return null;
}

/** A sum of figures some of which are unknown: the known ones, or null when none is known. */
export function knownSum(figures: ReadonlyArray<number | null>): number | null {
  let sum: number | null = null;
  for (const x of figures) if (x !== null) sum = (sum ?? 0) + x;
  return sum;
}

/**
 * The yield of a set of holdings weighed by their values, over those whose
 * yield is known only (an unknown yield is no zero); null when none is known.
 */
export function weightedYield(entries: ReadonlyArray<{ yield: number | null; value: number }>): number | null {
  let weight = 0;
  let sum = 0;
  for (const e of entries) {
    if (e.yield === null) continue;
    weight += e.value;
    sum += e.yield * e.value;
  }
  return weight > 0 ? sum / weight : null;
}
