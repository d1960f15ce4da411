export type PerformanceRange = '7' | '30' | '182' | '365' | 'all';

export const performanceRanges: ReadonlyArray<{ value: PerformanceRange; label: string }> = [
  { value: '7', label: '7 Days' },
  { value: '30', label: '30 Days' },
  { value: '182', label: '6 Months' },
  { value: '365', label: '1 Year' },
  { value: 'all', label: 'All Time' },
];

export function isPerformanceRange(value: string): value is PerformanceRange {
  return performanceRanges.some((r) => r.value === value);
}

/** The `days` argument of a range: its integer value, or null for the whole history. */
export function rangeDays(range: string): number | null {
  if (range === 'all' || range === '') return null;
  const days = Number.parseInt(range, 10);
  return Number.isNaN(days) ? null : days;
}

/** Today as the stored snapshot dates write it: the UTC calendar date. */
export function utcDateText(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/** Null counts as 0; a value that is not a finite number too. */
export const num = (x: number | null | undefined): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
