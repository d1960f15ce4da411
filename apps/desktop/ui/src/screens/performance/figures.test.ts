import { describe, expect, it } from 'vitest';
import type { ModifiedDietzResult, PortfolioChanges, SnapshotSummary } from '../../records';
import { dietzCards, scrubberBounds } from './dietz';
import { changeCards, comparisonChoices, periodLine, shownComparison, shownSnapshotsText, valueCards } from './figures';

const snap = (id: number, total: number, inMarket = total, ballast = 0): SnapshotSummary => ({
  snapshot_id: id,
  snapshot_date: `2024-01-${String(id).padStart(2, '0')}`,
  total_value: total,
  in_market_value: inMarket,
  ballast_value: ballast,
  num_holdings: 1,
});

const dietz = (r: number, gain: number, more: Partial<ModifiedDietzResult> = {}): ModifiedDietzResult => ({
  start_date: '2024-01-01',
  end_date: '2024-01-31',
  beginning_value: 100_000,
  ending_value: 108_000,
  simple_return_pct: 8,
  simple_change_dollar: 8000,
  dietz_return_pct: r,
  gain_ex_flows: gain,
  net_external_flows: 3000,
  num_flows: 2,
  flow_count: 0,
  flow_periods: [],
  ...more,
});

const changes = (more: Partial<PortfolioChanges> = {}): PortfolioChanges => ({
  from_date: '2024-01-01',
  to_date: '2024-01-31',
  total_change: 8000,
  total_change_percent: 8,
  in_market_change: 0,
  ballast_change: 100,
  oldest_snapshot: snap(1, 100_000, 100_000, 0),
  newest_snapshot: snap(31, 108_000),
  ...more,
});

describe('change cards', () => {
  it('previews the total change from the what-if return', () => {
    const cards = changeCards(changes(), dietz(10, 5000), 12);
    expect(cards.total).toEqual({ change: 9000, caption: '+9.00%', previewing: true });
  });

  it('scales the preview by the oldest total when the return is 0', () => {
    const cards = changeCards(changes(), dietz(0, 0), 1);
    expect(cards.total.change).toBe(9000);
  });

  it('writes a zero total percent without a sign, a zero part change with one, and nothing over a zero base', () => {
    const cards = changeCards(changes({ total_change: 0, total_change_percent: 0 }), null, null);
    expect(cards.total).toEqual({ change: 0, caption: '0.00%', previewing: false });
    expect(cards.inMarket.caption).toBe('+0.00%');
    expect(cards.ballast.caption).toBe('');
  });

  it('shows the chosen pair, else the range comparison', () => {
    const range = changes();
    const pair = changes({ total_change: 1 });
    expect(shownComparison(null, pair, range)).toBe(range);
    expect(shownComparison(7, pair, range)).toBe(pair);
    expect(shownComparison(null, pair, null)).toBe(pair);
  });

  it('offers the second to the eleventh newest snapshots and names the chosen start', () => {
    const history = Array.from({ length: 12 }, (_, i) => snap(12 - i, 1000));
    expect(comparisonChoices(history).map((s) => s.snapshot_id)).toEqual([11, 10, 9, 8, 7, 6, 5, 4, 3, 2]);
    const summary = { total_snapshots: 12, from_date: '2023-12-01', to_date: '2024-01-12', current_snapshot: null };
    const range = changes({ from_date: '2024-01-05' });
    expect(periodLine(10, history, range, summary)).toBe('From 2024-01-10 to 2024-01-12');
    expect(periodLine(99, history, range, summary)).toBe('From 2023-12-01 to 2024-01-12');
    // the range's own first snapshot, not the first of all time
    expect(periodLine(null, history, range, summary)).toBe('From 2024-01-05 to 2024-01-12');
    expect(periodLine(null, history, null, summary)).toBe('From 2023-12-01 to 2024-01-12');
  });
});

describe('value cards', () => {
  it('leaves the share captions empty over a total of 0', () => {
    const cards = valueCards(snap(1, 0, 0, 0), null);
    expect([cards.inMarketShare, cards.ballastShare]).toEqual(['', '']);
    expect(valueCards(snap(1, 1000, 750, 250), null).inMarketShare).toBe('75.0% of total');
  });

  it('rounds the two shares once, so they add up to 100.0 % (0.05 % and 99.95 % alone read 0.1 and 100.0)', () => {
    const cards = valueCards(snap(1, 2000, 1, 1999), null);
    expect([cards.inMarketShare, cards.ballastShare]).toEqual(['0.1% of total', '99.9% of total']);
  });
});

describe('flow-adjusted cards', () => {
  it('shows the result as returned', () => {
    const cards = dietzCards(dietz(4.878, -1500, { net_external_flows: -2500, num_flows: 1, simple_return_pct: -1 }), null);
    expect(cards).toMatchObject({
      previewing: false,
      returnText: '+4.88%',
      previewDiff: '',
      gainText: '−$1,500',
      flowsText: '−$2,500',
      flowsCaption: '1 flow in period',
      simpleText: '−1.00%',
    });
  });

  it('previews the gain on the capital base, which is 0 when the return is 0', () => {
    expect(dietzCards(dietz(10, 5000), 12)).toMatchObject({ returnText: '+12.00%', previewDiff: '(+2.00%)', gain: 6000, gainText: '+$6,000' });
    expect(dietzCards(dietz(0, 0), 3).gain).toBe(0);
    expect(dietzCards(dietz(10, 5000), -2).gainText).toBe('−$1,000');
  });

  it.each([
    [0, { min: '-5.00', max: '5.00', minLabel: '-5.00%', maxLabel: '+5.00%' }],
    [-8.4, { min: '-13.40', max: '-3.40', minLabel: '-13.40%', maxLabel: '-3.40%' }],
  ])('a return of %d lets the scrubber run five points either side', (r, bounds) => {
    expect(scrubberBounds(dietz(r, 0))).toEqual(bounds);
  });
});

describe('shownSnapshotsText', () => {
  it.each([
    [['2026-12-15', '2024-01-15', '2017-01-15'], 'Showing 3 snapshots from 2017-01-15 to 2026-12-15'],
    [['2026-12-15'], 'Showing 1 snapshot, of 2026-12-15'],
    [[], null],
  ])('%j', (dates, text) => expect(shownSnapshotsText(dates)).toBe(text));
});
