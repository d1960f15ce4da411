import { basisAdjustedGain, type BasisAdjustedGain } from '../../gain';
import type { SleevePerformancePoint } from '../../records';
import { sinceText } from './sleeveChartModel';
import { localDateText } from '../../format';

export const sleeveRangeOptions = [
  { value: 'ytd', label: 'YTD' },
  { value: '1M', label: '1M' },
  { value: '3M', label: '3M' },
  { value: '6M', label: '6M' },
  { value: 'all', label: 'All history' },
] as const;

/** The label of a range; the whole history is named by its real first date ("Since Nov 30, 2026"). */
export function sleeveRangeLabel(option: (typeof sleeveRangeOptions)[number], firstDate: string | null): string {
  if (option.value !== 'all' || firstDate === null) return option.label;
  return `Since ${sinceText(firstDate)}`;
}

/** The first date of any sleeve's history, or null without one. */
export function firstHistoryDate(histories: ReadonlyArray<readonly SleevePerformancePoint[] | undefined>): string | null {
  let first: string | null = null;
  for (const series of histories) {
    const date = series?.[0]?.snapshotDate;
    if (date !== undefined && (first === null || date < first)) first = date;
  }
  return first;
}

export type SleeveRange = (typeof sleeveRangeOptions)[number]['value'];

const daysBack: Record<string, number> = { '1M': 30, '3M': 91, '6M': 182 };

/** The first date a range counts, or null for the whole history. */
export function rangeStartDate(range: string, now: Date): string | null {
  if (range === 'ytd') return localDateText(new Date(now.getFullYear(), 0, 1));
  const days = daysBack[range];
  if (days === undefined) return null;
  const start = new Date(now);
  start.setDate(start.getDate() - days);
  return start.toISOString().slice(0, 10);
}

export interface RangeReturn extends BasisAdjustedGain {
  isApproximate: boolean;
}

export function sleeveRangeReturn(
  series: readonly SleevePerformancePoint[] | undefined,
  range: string,
  now: Date,
): RangeReturn | null {
  if (!series || series.length < 2) return null;
  const start = rangeStartDate(range, now);
  const counted = start === null ? series : series.filter((p) => p.snapshotDate >= start);
  const first = counted[0];
  const last = counted[counted.length - 1];
  if (counted.length < 2 || !first || !last) return null;
  const v = (x: number | null) => x ?? 0;
  return {
    ...basisAdjustedGain(
      v(first.totalValue),
      v(first.totalValue) - v(first.totalCostBasis),
      v(last.totalValue),
      v(last.totalValue) - v(last.totalCostBasis),
    ),
    isApproximate: counted.some((p) => p.isApproximate === 1),
  };
}

/** Summed dollars over summed bases of the sleeves that have a percent. */
export function combinedRangeReturn(returns: ReadonlyArray<RangeReturn | null>): RangeReturn | null {
  const counted = returns.filter((r): r is RangeReturn => r !== null && r.percent !== null);
  if (counted.length === 0) return null;
  const dollar = counted.reduce((s, r) => s + r.dollar, 0);
  const basis = counted.reduce((s, r) => s + r.basis, 0);
  if (basis <= 0) return null;
  return { dollar, basis, percent: (dollar / basis) * 100, isApproximate: counted.some((r) => r.isApproximate) };
}
