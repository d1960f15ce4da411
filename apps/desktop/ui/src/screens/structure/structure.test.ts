import { describe, expect, it } from 'vitest';
import { percentOf, symbolsLabel } from '../../format';
import type { PortfolioSymbolRow, SleevePerformancePoint, SleeveSummary, SleeveTransaction } from '../../records';
import { isoDates, seededRandom } from '../../../test/seededRandom';
import { allTimeGainCell, holdingGainCell, rangeReturnCell } from './cells';
import { addedMessage, isDropTarget, isMac, movedSymbols, toggleSelection } from './drops';
import { allTimeGain, sleeveHoldings, sleeveShares, sleevedTotal, unsleevedHint, unsleevedHoldings, unsleevedTotal, zoneTotals } from './groupings';
import {
  distinctTicks,
  formatQuantity,
  sleeveChartModel,
  tooltipExtras,
  topMembers,
  transactionMarkers,
  yTickText,
  type SleeveChartMode,
  type SleeveChartModel,
} from './sleeveChartModel';
import { combinedRangeReturn, firstHistoryDate, rangeStartDate, sleeveRangeLabel, sleeveRangeOptions, sleeveRangeReturn } from './sleeveRange';

const sleeve = (sleeveId: string, name: string, symbols: string[], totalValue: number | null = 0): SleeveSummary =>
  ({ sleeveId, name, symbols, totalValue }) as SleeveSummary;
const holding = (symbol: string, totalValue: number | null, gain: number | null = 0, basis: number | null = 0): PortfolioSymbolRow =>
  ({ symbol, totalValue, totalGainLoss: gain, totalCostBasis: basis, category: 'ETF - U.S. Equity' }) as PortfolioSymbolRow;

describe('sleeve groupings', () => {
  const sleeves = [sleeve('a', 'Core', ['VTI', 'GONE'], 5000), sleeve('b', 'Empty', [], null)];
  const holdings = [holding('BND', 2000, -50, 2050), holding('VTI', 5000, 1000, 4000), holding('CASH', null)];

  it('leaves members without a current holding out, and counts absent values as 0', () => {
    expect(sleeveHoldings(holdings, sleeves[0]!).map((h) => h.symbol)).toEqual(['VTI']);
    expect(sleeveHoldings(holdings, sleeves[1]!)).toEqual([]);
    expect(unsleevedHoldings(holdings, sleeves)).toEqual([
      { symbol: 'BND', value: 2000, category: 'ETF - U.S. Equity' },
      { symbol: 'CASH', value: 0, category: 'ETF - U.S. Equity' },
    ]);
    expect(sleevedTotal(sleeves)).toBe(5000);
  });

  it('an empty sleeve shows no gain, neither up nor down', () => {
    const g = allTimeGain([]);
    expect(allTimeGainCell(g.gain, g.percent, 'en-US')).toEqual({ main: '--', dollars: '', className: '' });
    const loss = allTimeGain(holdings.slice(0, 1));
    expect(allTimeGainCell(loss.gain, loss.percent, 'en-US')).toEqual({ main: '▼ −2.44%', dollars: '−$50', className: 'gain-negative' });
  });

  it('a holding without a cost leaves its gain unknown, and a sleeve counts the holdings with one', () => {
    const unknown = { main: '--', dollars: '', className: '' };
    const noCost = holding('VXUS', 1800, null, null);
    expect(holdingGainCell(noCost.totalGainLoss, null, 'en-US')).toEqual(unknown);
    const none = allTimeGain([noCost]);
    expect(allTimeGainCell(none.gain, none.percent, 'en-US')).toEqual(unknown);
    const some = allTimeGain([noCost, ...holdings.slice(0, 1)]);
    expect(allTimeGainCell(some.gain, some.percent, 'en-US')).toEqual({ main: '▼ −2.44%', dollars: '−$50', className: 'gain-negative' });
  });

  it.each([
    [1, 'Drag symbols into sleeves to assign capital intent.'],
    [2, 'Drag symbols into sleeves to assign capital intent. Ctrl+Click to multi-select.'],
  ])('hint for %i unsleeved holdings', (n, text) => expect(unsleevedHint(n, 'Ctrl')).toBe(text));

  it('shares are rounded once, from the values, so the rows add up to the footer', () => {
    // 62.153 %, 21.547 % and 16.300 %; the answer's 21.55 rounded again read 21.6.
    const values = [6215.3, 2154.7, 1630];
    const rows = values.map((v) => percentOf(v, 10000));
    expect(rows).toEqual(['62.2', '21.5', '16.3']);
    expect(rows.reduce((s, r) => s + Number(r), 0).toFixed(1)).toBe(percentOf(sleevedTotal(values.map((totalValue) => ({ totalValue }) as SleeveSummary)), 10000));
  });

  it('counts the pending line as a share of its own, so the shares of the one total add up to 100.0 %', () => {
    expect(unsleevedTotal([{ value: 400 }, { value: 100 }])).toBe(500);
    expect(unsleevedTotal([])).toBe(0);
    // everything sleeved beside a −$150 pending line: of $24,850, not of the holdings' $25,000
    expect(sleeveShares([20_000, 5_000], 0, -150)).toEqual({ sleeves: [80.5, 20.1], unsleeved: 0, pending: -0.6, sleeved: 100.6 });
    // thirds, each read 33.3 alone
    expect(sleeveShares([1, 1], 1, 0)).toEqual({ sleeves: [33.4, 33.3], unsleeved: 33.3, pending: 0, sleeved: 66.7 });
    expect(sleeveShares([], 0, 0)).toEqual({ sleeves: [], unsleeved: 0, pending: 0, sleeved: 0 });
    for (const shares of [sleeveShares([7_660, 11_500], 600, -120), sleeveShares([20_000, 5_000], 0, -150)]) {
      expect(Math.round((shares.sleeved + shares.unsleeved + shares.pending) * 10)).toBe(1000);
    }
  });

  it('zone totals prefer the given figures and read 0 % of an empty portfolio', () => {
    expect(zoneTotals([{ value: 25 }, { value: 75 }], 400)).toEqual({ total: 100, percent: 25 });
    expect(zoneTotals([{ value: 25 }], 0)).toEqual({ total: 25, percent: 0 });
    expect(zoneTotals([], 100, 60, 12)).toEqual({ total: 60, percent: 12 });
  });
});

describe('drops and selection', () => {
  const sleeves = [sleeve('a', 'Core', ['VTI']), sleeve('b', 'Reserve', [])];

  it('moves the whole selection only when the dragged chip is part of it', () => {
    expect(movedSymbols(['A', 'B', 'C'], 'B')).toEqual(['A', 'B', 'C']);
    expect(movedSymbols(['A', 'B'], 'Z')).toEqual(['Z']);
    expect(toggleSelection(toggleSelection([], 'A'), 'B')).toEqual(['A', 'B']);
    expect(toggleSelection(['A', 'B'], 'A')).toEqual(['B']);
  });

  it.each([
    ['b', 'VTI', '✓ Moved VTI from Core → Reserve'],
    ['a', 'VTI', '✓ Added VTI to Core'],
    ['b', 'BND', '✓ Added BND to Reserve'],
    ['gone', 'BND', '✓ Added BND to sleeve'],
  ])('dropping on %s: %s', (target, symbol, text) => expect(addedMessage(sleeves, target, symbol)).toBe(text));

  it('tells drop targets by their data, whatever their ids look like', () => {
    expect(isDropTarget({ kind: 'category', category: 'sleeve-x', type: null })).toBe(true);
    expect(isDropTarget({ kind: 'sleeve', sleeveId: 'x' })).toBe(true);
    expect(isDropTarget(undefined)).toBe(false);
    expect(isDropTarget({ id: 'sleeve-x' })).toBe(false);
  });

  it('labels symbols and the platform key', () => {
    expect([symbolsLabel(['VTI']), symbolsLabel(['A', 'B', 'C'])]).toEqual(['VTI', '3 symbols']);
    expect(isMac({ platform: 'MacIntel', userAgent: '' })).toBe(true);
    expect(isMac({ platform: '', userAgent: 'Mozilla/5.0 (Macintosh)' })).toBe(true);
    expect(isMac({ platform: 'Linux x86_64', userAgent: 'Mac' })).toBe(false);
  });
});

const point = (snapshotDate: string, totalValue: number, totalCostBasis: number, isApproximate = 0, gainLossPercent: number | null = null) =>
  ({ snapshotDate, totalValue, totalCostBasis, isApproximate, gainLossPercent }) as SleevePerformancePoint;

describe('cost-basis return over a range', () => {
  const now = new Date(2026, 5, 15, 12);
  const series = [point('2025-12-31', 1000, 900), point('2026-03-01', 1200, 1000, 1), point('2026-06-01', 1500, 1100)];

  it.each([
    ['all', null],
    ['ytd', '2026-01-01'],
    ['1M', '2026-05-16'],
    ['bogus', null],
  ])('range %s starts at %s', (range, start) => expect(rangeStartDate(range, now)).toBe(start));

  it('takes the gain change over the larger basis, approximate when any counted point is', () => {
    expect(sleeveRangeReturn(series, 'all', now)).toEqual({ dollar: 300, basis: 1100, percent: (300 / 1100) * 100, isApproximate: true });
    expect(sleeveRangeReturn(series, '1M', now)).toBeNull();
    expect(sleeveRangeReturn(series.slice(0, 1), 'all', now)).toBeNull();
    expect(sleeveRangeReturn(undefined, 'all', now)).toBeNull();
  });

  it('shows none without a basis, and sums the sleeves that have a percent', () => {
    const noBasis = sleeveRangeReturn([point('2026-01-01', 0, 0), point('2026-02-01', 0, 0)], 'all', now);
    expect(noBasis?.percent).toBeNull();
    expect(rangeReturnCell(noBasis)).toBeNull();
    const a = { dollar: 100, basis: 1000, percent: 10, isApproximate: false };
    const b = { dollar: -300, basis: 1000, percent: -30, isApproximate: true };
    expect(combinedRangeReturn([a, b, noBasis, null])).toEqual({ dollar: -200, basis: 2000, percent: -10, isApproximate: true });
    expect(rangeReturnCell(combinedRangeReturn([a, b]), 'en-US')).toEqual({ main: '▼ −10.00%~', dollars: '−$200', className: 'gain-negative' });
    expect(combinedRangeReturn([noBasis])).toBeNull();
  });
});

describe('sleeve chart', () => {
  const valueHistory = [
    { snapshotDate: '2026-01-01', totalValue: 0 },
    { snapshotDate: '2026-02-01', totalValue: 1000 },
    { snapshotDate: '2026-03-01', totalValue: 900 },
  ];
  const trade = (order_date: string, symbol: string, action_type = 'BUY'): SleeveTransaction => ({
    order_date,
    symbol,
    action_type,
    net_quantity: 12.345,
    weighted_avg_price: 1234,
    num_orders: 1,
  });
  const transactions = [trade('2026-02-01', 'VTI'), trade('2026-02-01', 'VXUS'), trade('2026-02-15', 'VTI'), trade('2026-03-01', 'VTI', 'SELL')];
  const input = { name: 'Core', valueHistory, performance: [], symbolHistory: [], transactions };

  it('starts the change at the first valued snapshot', () => {
    const model = sleeveChartModel(input, 'change');
    expect(model?.lines[0]?.data).toEqual([null, 0, -10]);
    expect(sleeveChartModel({ ...input, valueHistory: valueHistory.slice(0, 1) }, 'change')).toBeNull();
  });

  it('writes a change in the tooltip as the signed amount with its percent beside it', () => {
    const performance = [
      { snapshotDate: '2026-02-01', totalValue: 1000, totalCostBasis: 800, gainLossPercent: 25, isApproximate: 0 },
      { snapshotDate: '2026-03-01', totalValue: 900, totalCostBasis: 12_000, gainLossPercent: -92.5, isApproximate: 0 },
    ];
    const change = sleeveChartModel(input, 'change')!;
    const ret = sleeveChartModel({ ...input, performance }, 'return')!;
    expect(tooltipExtras(change, 'change', 1).before).toEqual(['+$0 (+0.00%)', 'Value: $1,000', 'Since Feb 1, 2026']);
    expect(tooltipExtras(change, 'change', 2).before).toEqual(['−$100 (−10.00%)', 'Value: $900', 'Since Feb 1, 2026']);
    expect(tooltipExtras(ret, 'return', 1).before).toEqual(['+$200 (+25.00%)', 'Capital deployed: $800', 'Value: $1,000']);
    expect(tooltipExtras(ret, 'return', 2).before).toEqual(['−$11,100 (−92.50%)', 'Capital deployed: $12,000', 'Value: $900']);
  });

  it('draws one marker per date and action, on label dates only, with the group size', () => {
    const model = sleeveChartModel(input, 'value')!;
    expect(transactionMarkers(model, transactions, 'value')).toEqual([
      { date: '2026-02-01', action: 'BUY', count: 2, height: 1000 },
      { date: '2026-03-01', action: 'SELL', count: 1, height: 900 },
    ]);
    expect(tooltipExtras(model, 'value', 1).after).toEqual(['─────────', 'BUY VTI 12.3 @ $1.2k', 'BUY VXUS 12.3 @ $1.2k']);
  });

  it('marks thirty years of daily trades as the search per date group did, in every mode', () => {
    // The search it replaced: a group per date and action, each looked up in the label list.
    const searched = (model: SleeveChartModel, trades: readonly SleeveTransaction[], mode: SleeveChartMode) => {
      const groups = new Map<string, SleeveTransaction[]>();
      for (const t of trades) groups.set(`${t.order_date}|${t.action_type}`, [...(groups.get(`${t.order_date}|${t.action_type}`) ?? []), t]);
      const heights = mode === 'return' ? model.returns : mode === 'change' ? model.changes : model.values;
      return [...groups.values()].flatMap((group) => {
        const first = group[0]!;
        const index = model.labels.indexOf(first.order_date);
        const height = index < 0 ? null : heights[index];
        return height == null ? [] : [{ date: first.order_date, action: first.action_type, count: group.length, height }];
      });
    };
    const random = seededRandom(30);
    const labels = isoDates('1996-01-02', 30 * 12, 30);
    const history = labels.map((snapshotDate) => ({ snapshotDate, totalValue: random() < 0.05 ? 0 : 1000 * random() }));
    const performance = labels.map((d) => point(d, 1000 * random(), 900, random() < 0.3 ? 1 : 0, 10 * random()));
    const symbols = ['VTI', 'VXUS', 'BND', 'AAPL'];
    const trades = isoDates('1995-12-01', 30 * 365 + 60, 1).flatMap((date) =>
      symbols.filter(() => random() < 0.3).map((symbol) => trade(date, symbol, random() < 0.7 ? 'BUY' : 'SELL')),
    );
    const big = { ...input, valueHistory: history, performance, transactions: trades };
    for (const mode of ['value', 'change', 'return'] as const) {
      const model = sleeveChartModel(big, mode)!;
      const markers = transactionMarkers(model, trades, mode);
      expect(markers.length).toBeGreaterThan(100);
      expect(markers).toEqual(searched(model, trades, mode));
    }
  });

  it.each([
    ['all approximate', [1, 1, 1], [[5, 6, 7], [null, null, null]]],
    ['none approximate', [0, 0, 0], [[5, null, null], [5, 6, 7]]],
    ['exact from the second', [1, 0, 0], [[5, 6, null], [null, 6, 7]]],
  ])('return mode, %s: dashed early part and exact part meet at the first exact point', (_, approx, [early, exact]) => {
    const performance = valueHistory.map((p, i) => point(p.snapshotDate, 0, 0, approx[i], 5 + i));
    const model = sleeveChartModel({ ...input, performance }, 'return');
    expect(model?.lines.map((l) => l.data)).toEqual([early, exact]);
  });

  it('return mode needs two performance points', () => {
    expect(sleeveChartModel({ ...input, performance: [point('2026-01-01', 1, 1)] }, 'return')).toBeNull();
  });

  it('picks the three members with the largest latest value', () => {
    const labels = ['d1', 'd2'];
    const p = (snapshotDate: string, symbol: string, totalValue: number) => ({ snapshotDate, symbol, totalValue });
    expect(topMembers(labels, [p('d1', 'A', 10), p('d2', 'A', 1), p('d1', 'B', 5), p('d1', 'C', 5), p('d2', 'D', 3), p('d1', 'E', 2)])).toEqual([
      'B',
      'C',
      'D',
    ]);
  });

  it.each([
    [0, '0'],
    [150.4, '150'],
    [-2.25, '-2.3'],
    [0.5, '0.50'],
  ])('quantity %d reads %s', (q, text) => expect(formatQuantity(q)).toBe(text));

  it.each([
    [2_500_000, 'value', '$2.5M'],
    [45_000, 'value', '$45k'],
    [500, 'value', '$500'],
    [12.4, 'return', '+12%'],
    [-3, 'change', '-3%'],
  ] as const)('tick %d in %s mode reads %s', (v, mode, text) => expect(yTickText(v, mode)).toBe(text));

  it.each([
    // half-thousand steps would read "$3k, $4k, $4k" under the thousands label
    [2_600, 4_400, 'value', [3_000, 4_000]],
    [0, 400, 'value', [0, 50, 100, 150, 200, 250, 300, 350, 400]],
    [1_200_000, 1_500_000, 'value', [1_200_000, 1_300_000, 1_400_000, 1_500_000]],
    [-1.2, 1.3, 'return', [-1, 0, 1]],
    [5, 5, 'value', [5]],
  ] as const)('ticks from %d to %d in %s mode differ', (min, max, mode, ticks) => {
    expect(distinctTicks(min, max, (v) => yTickText(v, mode))).toEqual(ticks);
  });
});

describe('the whole history range', () => {
  const point = (snapshotDate: string) => ({ snapshotDate }) as SleevePerformancePoint;
  it('is named by the first date of any sleeve', () => {
    const first = firstHistoryDate([[point('2023-05-01'), point('2024-01-01')], undefined, [point('2021-11-15')], []]);
    expect(first).toBe('2021-11-15');
    const all = sleeveRangeOptions.find((o) => o.value === 'all')!;
    expect(sleeveRangeLabel(all, first)).toBe('Since Nov 15, 2021');
    expect(sleeveRangeLabel(all, '2026-11-30')).toBe('Since Nov 30, 2026');
    expect(sleeveRangeLabel(all, null)).toBe('All history');
    expect(sleeveRangeLabel(sleeveRangeOptions[0], first)).toBe('YTD');
  });
});
