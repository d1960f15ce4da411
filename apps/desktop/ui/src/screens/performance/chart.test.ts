import { describe, expect, it } from 'vitest';
import type { CashFlow, SnapshotSummary } from '../../records';
import { isoDates, seededRandom } from '../../seededRandom';
import { chartDateLabels, flowAdjustedPoints, performanceChartConfig, signedFlowAmount, yAxisTick, type ChartInput } from './chart';
import { defaultVisibleLines } from './visibleLines';

const snap = (id: number, date: string, total: number): SnapshotSummary => ({
  snapshot_id: id,
  snapshot_date: date,
  total_value: total,
  in_market_value: total * 0.8,
  ballast_value: total * 0.2,
  num_holdings: 1,
});

const flow = (date: string, amount: number, more: Partial<CashFlow> = {}): CashFlow => ({
  id: 1,
  effective_date: date,
  amount,
  flow_type: amount < 0 ? 'withdrawal' : 'deposit',
  status: 'posted',
  included_in_performance: true,
  description: null,
  account_id: null,
  source: 'manual',
  ...more,
});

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
    ['a deposit on the first snapshot date changes nothing', [flow('2024-01-05', 500)], [1000, 1200, 1300]],
    ['a deposit on the second snapshot date lowers the line from there', [flow('2024-02-01', 100)], [1000, 1100, 1200]],
    ['an excluded flow changes nothing', [flow('2024-02-01', 100, { included_in_performance: false })], [1000, 1200, 1300]],
    [
      'a withdrawal stored positive still counts negative',
      [flow('2024-02-05', 50, { flow_type: 'withdrawal' })],
      [1000, 1200, 1350],
    ],
    ['a flow after the newest snapshot is not reached', [flow('2024-02-09', 100)], [1000, 1200, 1300]],
  ])('%s', (_, flows, expected) => {
    expect([...flowAdjustedPoints(oldestFirst, flows).values()]).toEqual(expected);
  });

  // The scan it replaced: every flow for every snapshot.
  const scanned = (snapshots: readonly SnapshotSummary[], flows: readonly CashFlow[]) => {
    const included = flows.filter((f) => f.included_in_performance);
    const points = new Map<string, number>();
    let netFlow = 0;
    snapshots.forEach((s, i) => {
      const previous = snapshots[i - 1];
      if (previous) {
        for (const f of included) {
          if (f.effective_date > previous.snapshot_date && f.effective_date <= s.snapshot_date) netFlow += signedFlowAmount(f);
        }
      }
      points.set(s.snapshot_date, s.total_value - netFlow);
    });
    return points;
  };

  it('gives the points of the full scan over thirty years of weekly snapshots and daily flows, in any order', () => {
    const random = seededRandom(34);
    const snapshots = isoDates('1996-01-03', 30 * 52, 7).map((date, i) => snap(i + 1, date, 1000 + 100 * random()));
    const flows = isoDates('1995-12-20', 30 * 365 + 20, 1)
      .filter(() => random() < 0.4)
      .map((date) => flow(date, Math.round((random() - 0.5) * 2000), { included_in_performance: random() < 0.9 }));
    // The host lists flows by date; shuffled, the sums only round differently.
    const shuffled = [...flows].sort(() => random() - 0.5);
    const expected = [...scanned(snapshots, flows)];
    expect([...flowAdjustedPoints(snapshots, flows)]).toEqual(expected);
    const fromShuffled = [...flowAdjustedPoints(snapshots, shuffled)];
    expect(fromShuffled.map(([date]) => date)).toEqual(expected.map(([date]) => date));
    fromShuffled.forEach(([, value], i) => expect(value).toBeCloseTo(expected[i]![1], 6));
  });
});

describe('performanceChartConfig', () => {
  const input: ChartInput = { history, range: 'all', flows: [], benchmark: [], visible: defaultVisibleLines, now };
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
