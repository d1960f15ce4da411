import { describe, expect, it } from 'vitest';
import type { SleevePerformancePoint } from '../records';
import { rangeDays } from './range';
import { rangeStartDate, sleeveRangeReturn } from './sleeveRange';

describe('rangeDays', () => {
  it.each([
    ['7', 7],
    ['182', 182],
    ['all', null],
    ['', null],
  ])('%j gives %j', (range, days) => expect(rangeDays(range)).toBe(days));
});

describe('sleeve ranges', () => {
  // 2024-07-15 09:00 in Los Angeles (the test zone)
  const now = new Date('2024-07-15T16:00:00Z');

  it.each([
    ['ytd', '2024-01-01'],
    ['1M', '2024-06-15'],
    ['3M', '2024-04-15'],
    ['6M', '2024-01-15'],
    ['all', null],
    ['2Y', null],
  ])('%s starts on %j', (option, start) => expect(rangeStartDate(option, now)).toBe(start));

  const point = (snapshotDate: string, totalValue: number, totalCostBasis: number, isApproximate = 0): SleevePerformancePoint => ({
    snapshotDate,
    totalValue,
    totalCostBasis,
    gainLossPercent: null,
    isApproximate,
  });
  const series = [point('2023-12-01', 1000, 800), point('2024-03-01', 1100, 850, 1), point('2024-07-01', 1300, 900)];

  it('measures the change of gain over the counted points', () => {
    expect(sleeveRangeReturn(series, 'all', now)).toEqual({ dollar: 200, percent: expect.closeTo(22.222, 3), basis: 900, isApproximate: true });
    expect(sleeveRangeReturn(series, '3M', now)).toBeNull();
    expect(sleeveRangeReturn(series, 'ytd', now)).toEqual({ dollar: 150, percent: expect.closeTo(16.667, 3), basis: 900, isApproximate: true });
  });

  it('needs two points', () => {
    expect(sleeveRangeReturn([], 'all', now)).toBeNull();
    expect(sleeveRangeReturn(series.slice(0, 1), 'all', now)).toBeNull();
    // an option outside the list counts the whole series
    expect(sleeveRangeReturn(series, 'bogus', now)?.dollar).toBe(200);
  });
});
