import { describe, expect, it } from 'vitest';
import type { PortfolioSymbolRow, SnapshotSummary } from '../../records';
import { currentTotals, withTodayEntry } from './totals';

const row = (symbol: string, totalValue: number | null): PortfolioSymbolRow => ({ symbol, totalValue }) as PortfolioSymbolRow;

describe('currentTotals', () => {
  it('puts the symbols the back end names as ballast there, the rest in the market, a missing value as 0', () => {
    const totals = currentTotals([row('SPAXX', 50), row('VTI', 200), row('NAN', Number.NaN), row('NIL', null)], ['SPAXX', 'BND']);
    expect(totals).toEqual({ total: 250, inMarket: 200, ballast: 50 });
  });
});

describe('withTodayEntry', () => {
  const snap = (id: number, date: string, total: number): SnapshotSummary => ({
    snapshot_id: id,
    snapshot_date: date,
    total_value: total,
    in_market_value: total,
    ballast_value: 0,
    num_holdings: 1,
  });
  const history = [snap(2, '2024-02-01', 1000), snap(1, '2024-01-05', 900)];
  const summary = { total_snapshots: 2, from_date: '2024-01-05', to_date: '2024-02-01', current_snapshot: null };
  const totals = { total: 1200, inMarket: 700, ballast: 500 };

  it('shows the newest snapshot with the current totals when it was taken today', () => {
    expect(withTodayEntry(history, summary, totals, '2024-02-01')).toEqual([
      { ...snap(2, '2024-02-01', 1200), in_market_value: 700, ballast_value: 500 },
      history[1],
    ]);
  });

  it.each([
    ['an older newest snapshot', history, summary, '2024-02-02'],
    ['a summary without dates', history, { ...summary, to_date: null }, '2024-02-01'],
    ['an empty history', [], summary, '2024-02-01'],
  ])('leaves %s alone', (_, h, s, today) => {
    expect(withTodayEntry(h, s, totals, today)).toEqual(h);
  });
});
