import type { SleevePerformancePoint } from '../records';
import { basisAdjustedGain, type BasisAdjustedGain } from './compare';
import { num } from './range';

export const sleeveRangeOptions: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'ytd', label: 'YTD' },
  { value: '1M', label: '1M' },
  { value: '3M', label: '3M' },
  { value: '6M', label: '6M' },
  { value: 'all', label: 'Since 11/21' },
];

const daysBack: Record<string, number> = { '1M': 30, '3M': 91, '6M': 182 };

/** The first date a sleeve range counts, or null for the whole series. */
export function rangeStartDate(option: string, now: Date): string | null {
  if (option === 'ytd') return `${now.getFullYear()}-01-01`;
  const days = daysBack[option];
  if (days === undefined) return null;
  const start = new Date(now);
  start.setDate(start.getDate() - days);
  return start.toISOString().slice(0, 10);
}

export interface SleeveRangeReturn extends BasisAdjustedGain {
  isApproximate: boolean;
}

export function sleeveRangeReturn(
  series: readonly SleevePerformancePoint[],
  option: string,
  now: Date,
): SleeveRangeReturn | null {
  if (series.length < 2) return null;
  const start = rangeStartDate(option, now);
  const counted = start === null ? series : series.filter((p) => p.snapshotDate >= start);
  const first = counted[0];
  const last = counted[counted.length - 1];
  if (counted.length < 2 || !first || !last) return null;
  const gain = basisAdjustedGain({
    startValue: num(first.totalValue),
    startGain: num(first.totalValue) - num(first.totalCostBasis),
    endValue: num(last.totalValue),
    endGain: num(last.totalValue) - num(last.totalCostBasis),
  });
  return { ...gain, isApproximate: counted.some((p) => Boolean(p.isApproximate)) };
}
