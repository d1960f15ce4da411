import { describe, expect, it } from 'vitest';
import type { FlowPeriod, SnapshotSummary } from '../../records';
import { isoDates, seededRandom } from '../../../test/seededRandom';
import { chartDateLabels, flowAdjustedPoints, performanceChartConfig, yAxisTick, type ChartInput } from './chart';
import { defaultVisibleLines } from './visibleLines';

const snap = (id: number, date: string, total: number): SnapshotSummary => ({
  snapshot_id: id,
  snapshot_date: date,
  total_value: total,
  in_market_value: total * 0.8,
  ballast_value: total * 0.2,
  num_holdings: 1,
});

const period = (date: string, netFlow: number): FlowPeriod => ({ end_date: date, net_flow: netFlow });

// 2024-02-10 09:00 in Los Angeles (the test zone), already the 10th in UTC too
const now = new Date('2024-02-10T17:00:00Z');
const history = [snap(3, '2024-02-08', 1300), snap(2, '2024-02-01', 1200), snap(1, '2024-01-05', 1000)];

describe('chartDateLabels', () => {
  it('runs a 7-day range from its first day to tomorrow, with a label only where a snapshot or close falls', () => {
    const labels = chartDateLabels('7', [...history].reverse(), now, ['2024-02-05', '2024-02-06', '2024-01-20']);
    expect(labels).toEqual(['2024-02-03', '2024-02-05', '2024-02-06', '2024-02-08', '2024-02-11']);
  });

  it('starts the whole history on the oldest snapshot date, or today without one', () => {
    expect(chartDateLabels('all', [...history].reverse(), now)).toEqual(['2024-01-05', '2024-02-01', '2024-02-08', '2024-02-11']);
    expect(chartDateLabels('all', [], now)).toEqual(['2024-02-10', '2024-02-11']);
  });
});

describe('flowAdjustedPoints', () => {
  const oldestFirst = [...history].reverse();
  it.each([
    ['flows up to the first snapshot change nothing', [period('2024-01-05', 500)], [1000, 1200, 1300]],
    ['a period ending on the second snapshot lowers the line from there', [period('2024-02-01', 100)], [1000, 1100, 1200]],
    ['periods add up', [period('2024-02-01', 100), period('2024-02-08', -50)], [1000, 1100, 1250]],
    ['a period after the newest snapshot is not reached', [period('2024-02-09', 100)], [1000, 1200, 1300]],
  ])('%s', (_, periods, expected) => {
    expect([...flowAdjustedPoints(oldestFirst, periods).values()]).toEqual(expected);
  });

  it('holds the last sum through a day after the last period, as the entry of today', () => {
    const withToday = [...oldestFirst, snap(4, '2024-02-10', 1400)];
    expect([...flowAdjustedPoints(withToday, [period('2024-02-08', 100)]).values()]).toEqual([1000, 1200, 1200, 1300]);
  });

  // The scan it replaced: every period for every snapshot.
  const scanned = (snapshots: readonly SnapshotSummary[], periods: readonly FlowPeriod[]) => {
    const points = new Map<string, number>();
    let netFlow = 0;
    snapshots.forEach((s, i) => {
      const previous = snapshots[i - 1];
      if (previous) {
        for (const p of periods) if (p.end_date > previous.snapshot_date && p.end_date <= s.snapshot_date) netFlow += p.net_flow;
      }
      points.set(s.snapshot_date, s.total_value - netFlow);
    });
    return points;
  };

  it('gives the points of the full scan over thirty years of weekly snapshots', () => {
    const random = seededRandom(34);
    const snapshots = isoDates('1996-01-03', 30 * 52, 7).map((date, i) => snap(i + 1, date, 1000 + 100 * random()));
    const periods = snapshots.filter(() => random() < 0.6).map((s) => period(s.snapshot_date, Math.round((random() - 0.5) * 2000)));
    expect([...flowAdjustedPoints(snapshots, periods)]).toEqual([...scanned(snapshots, periods)]);
  });
});

describe('performanceChartConfig', () => {
  const input: ChartInput = { history, range: 'all', flowPeriods: [], benchmark: [], visible: defaultVisibleLines, now };
  const datasets = (i: Partial<ChartInput>) => performanceChartConfig({ ...input, ...i }).data.datasets;

  it('draws only the total line by default without a benchmark, a point per snapshot date', () => {
    const [total, ...others] = datasets({});
    expect(others).toEqual([]);
    expect(total?.label).toBe('Total Value');
    const points = total?.data ?? [];
    expect(points.filter((p) => p !== null)).toEqual([1000, 1200, 1300]);
    expect(points[0]).toBe(1000);
  });

  it('scales the index to the portfolio on the first date both have', () => {
    const benchmark = [
      { price_date: '2024-01-06', close_price: 4000 },
      { price_date: '2024-02-01', close_price: 5000 },
      { price_date: '2024-02-08', close_price: 5500 },
    ];
    const sp = datasets({ benchmark }).find((d) => d.label === 'S&P 500');
    expect(sp?.data.filter((p) => p !== null)).toEqual([960, 1200, 1320]);
  });

  it('plots the raw closes when no close shares a date with a snapshot', () => {
    const sp = datasets({ benchmark: [{ price_date: '2024-01-10', close_price: 4800 }] }).find((d) => d.label === 'S&P 500');
    expect(sp?.data.filter((p) => p !== null)).toEqual([4800]);
  });

  it('draws every line that is switched on, in order', () => {
    const all = { total: true, flowAdjusted: true, inMarket: true, ballast: true, sp500: true };
    const labels = datasets({ visible: all, benchmark: [{ price_date: '2024-02-01', close_price: 1 }] }).map((d) => d.label);
    expect(labels).toEqual(['Total Value', 'Flow-Adjusted Value', 'In-Market Value', 'Ballast Value', 'S&P 500']);
    expect(datasets({ visible: { ...all, sp500: true }, benchmark: [] }).map((d) => d.label)).not.toContain('S&P 500');
  });
});

describe('yAxisTick', () => {
  it.each([
    [2_500_000, '$2.50M'],
    [1_000_000, '$1.00M'],
    [999_999, '$1000.00k'],
    [1_500, '$1.50k'],
    [950, '$950'],
    [-2_000, '−$2,000'],
  ])('%d reads %s', (value, text) => expect(yAxisTick(value)).toBe(text));
});
