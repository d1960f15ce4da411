import { describe, expect, it } from 'vitest';
import type { SnapshotHolding } from '../../records';
import { addedPositionsHeading, compareSnapshotHoldings, detectSplit } from './compare';

const holding = (symbol: string, h: Partial<SnapshotHolding>): SnapshotHolding => ({
  symbol,
  totalValue: (h.quantity ?? 0) * (h.currentPrice ?? 0),
  gainLossDollar: null,
  gainLossPercent: null,
  quantity: null,
  currentPrice: null,
  category: null,
  accountPositions: null,
  pending: false,
  cash: false,
  ...h,
});

describe('detectSplit', () => {
  it.each([
    ['2:1', 100, 50, 200, 25, '2:1'],
    ['3:2 with the value a little up', 100, 30, 150, 20.5, '3:2'],
    ['1:4 reverse', 400, 5, 100, 20, '1:4 reverse'],
    ['3:1 against the rounded ratio 0.333', 100, 30, 300, 10, '3:1'],
    ['price ratio exactly 10 % off', 100, 50, 200, 27.5, null],
    ['quantity ratio exactly 1 % off', 100, 50, 202, 25, null],
    ['value moved 10 % or more, both ratios just inside', 100, 50, 201.9, 27.45, null],
    ['plain purchase', 100, 50, 110, 50, null],
    ['a quantity of 0', 0, 50, 200, 25, null],
    ['a missing price', 100, null, 200, 25, null],
  ])('%s', (_, oldQty, oldPrice, newQty, newPrice, type) => {
    const result = detectSplit({ quantity: oldQty, currentPrice: oldPrice }, { quantity: newQty, currentPrice: newPrice });
    expect(result).toEqual(type === null ? { detected: false } : { detected: true, type });
  });
});

describe('compareSnapshotHoldings', () => {
  it('gives empty lists for empty snapshots and a missing date falls back to today (UTC)', () => {
    const r = compareSnapshotHoldings([], [], null);
    expect(r).toEqual({ gainers: [], gainersMode: 'snapshot', capitalDeclines: [], splitCandidates: [], addedPositions: [], reducedPositions: [] });
    const split = compareSnapshotHoldings(
      [holding('A', { quantity: 100, currentPrice: 50 })],
      [holding('A', { quantity: 200, currentPrice: 25 })],
      null,
      new Date('2024-03-01T23:30:00Z'),
    );
    expect(split.splitCandidates[0]?.snapshotDate).toBe('2024-03-01');
  });

  it('lists a split as a candidate and an addition, never as a decline', () => {
    const older = [holding('SPLT', { quantity: 100, currentPrice: 50, gainLossDollar: 1000 })];
    const newer = [holding('SPLT', { quantity: 200, currentPrice: 25, gainLossDollar: 500 })];
    const r = compareSnapshotHoldings(older, newer, '2024-02-01');
    expect(r.splitCandidates).toEqual([
      { snapshotDate: '2024-02-01', symbol: 'SPLT', oldQuantity: 100, newQuantity: 200, currentPrice: 25, currentValue: 5000, splitType: '2:1' },
    ]);
    expect(r.capitalDeclines).toEqual([]);
    expect(r.addedPositions).toEqual([{ symbol: 'SPLT', value: 2500, isNew: false }]);
    expect(addedPositionsHeading(r.addedPositions)).toBe('Increased Positions');
  });

  it('judges declines by the change of gain, else by the price, and keeps only those below -100', () => {
    const older = [
      holding('GAIN', { quantity: 10, currentPrice: 100, totalValue: 1000, gainLossDollar: 400 }),
      holding('PRICE', { quantity: 10, currentPrice: 100, totalValue: 1000, gainLossDollar: 0 }),
      holding('EDGE', { quantity: 1, currentPrice: 300, totalValue: 300, gainLossDollar: 0 }),
    ];
    const newer = [
      holding('GAIN', { quantity: 10, currentPrice: 70, totalValue: 700, gainLossDollar: 100 }),
      holding('PRICE', { quantity: 12, currentPrice: 80, totalValue: 960, gainLossDollar: -200 }),
      holding('EDGE', { quantity: 1, currentPrice: 200, totalValue: 200, gainLossDollar: -100 }),
    ];
    const r = compareSnapshotHoldings(older, newer, '2024-02-01');
    expect(r.capitalDeclines).toEqual([
      { symbol: 'GAIN', dollarImpact: -300, percentChange: -50 },
      { symbol: 'PRICE', dollarImpact: -240, percentChange: -20 },
    ]);
  });

  it('ranks gainers by their change of gain once both gains are known, and the mode says so', () => {
    const older = [
      holding('BIG', { totalValue: 10000, gainLossDollar: 1000 }),
      holding('SMALL', { totalValue: 1000, gainLossDollar: 100 }),
      holding('PLAIN', { totalValue: 500, gainLossDollar: null }),
    ];
    const newer = [
      holding('BIG', { totalValue: 12000, gainLossDollar: 3000 }),
      holding('SMALL', { totalValue: 1150, gainLossDollar: 180 }),
      holding('PLAIN', { totalValue: 800, gainLossDollar: 50 }),
    ];
    const r = compareSnapshotHoldings(older, newer, '2024-02-01');
    expect(r.gainersMode).toBe('basis-adjusted');
    // SMALL rose by 150 in value but only 80 in gain: dropped, and still the mode is adjusted.
    expect(r.gainers).toEqual([
      { symbol: 'BIG', dollarChange: 2000, percentChange: expect.closeTo(22.222, 3) },
      { symbol: 'PLAIN', dollarChange: 300, percentChange: 60 },
    ]);
  });

  it('shows a percent of 0 when both cost bases are zero or negative', () => {
    const r = compareSnapshotHoldings(
      [holding('FREE', { totalValue: 100, gainLossDollar: 100 })],
      [holding('FREE', { totalValue: 400, gainLossDollar: 450 })],
      '2024-02-01',
    );
    expect(r.gainers).toEqual([{ symbol: 'FREE', dollarChange: 350, percentChange: 0 }]);
  });

  it('keeps the snapshot mode and the value change when gains are missing', () => {
    const r = compareSnapshotHoldings(
      [holding('A', { totalValue: 1000 }), holding('B', { totalValue: 1000 })],
      [holding('A', { totalValue: 1100 }), holding('B', { totalValue: 1101 })],
      '2024-02-01',
    );
    expect(r.gainersMode).toBe('snapshot');
    expect(r.gainers).toEqual([{ symbol: 'B', dollarChange: 101, percentChange: expect.closeTo(10.1, 6) }]);
  });

  it('never lists the pending-activity line, which is no holding', () => {
    const pending = (totalValue: number) => holding('Pending Activity', { totalValue, pending: true });
    const r = compareSnapshotHoldings([pending(-500), holding('A', { totalValue: 1000 })], [pending(-100), holding('A', { totalValue: 800 })], '2024-02-01');
    expect(r.gainers).toEqual([]);
    expect([...r.capitalDeclines, ...r.addedPositions, ...r.reducedPositions].map((x) => x.symbol)).not.toContain('Pending Activity');
  });

  it('never counts a cash sweep filled by a deposit, or emptied, as a gain or a decline', () => {
    const sweep = (totalValue: number) => holding('SPAXX**', { totalValue, quantity: totalValue, currentPrice: 1, gainLossDollar: 0, cash: true });
    const stock = (price: number) => holding('VTI', { quantity: 10, currentPrice: price, gainLossDollar: price * 10 - 1000 });
    const filled = compareSnapshotHoldings([sweep(3500), stock(120)], [sweep(9900), stock(150)], '2024-02-01');
    expect(filled.gainers.map((g) => [g.symbol, g.dollarChange])).toEqual([['VTI', 300]]);
    const emptied = compareSnapshotHoldings([sweep(9900), stock(150)], [sweep(100), stock(120)], '2024-02-01');
    expect(emptied.capitalDeclines.map((d) => [d.symbol, d.dollarImpact])).toEqual([['VTI', -300]]);
  });

  it('values opened and reduced positions, falling back to value per share without a price', () => {
    const older = [
      holding('SOLD', { quantity: 10, currentPrice: null, totalValue: 400 }),
      holding('TRIM', { quantity: 10, currentPrice: 20 }),
    ];
    const newer = [holding('TRIM', { quantity: 4, currentPrice: 21 }), holding('NEW', { quantity: 5, currentPrice: null, totalValue: 50 })];
    const r = compareSnapshotHoldings(older, newer, '2024-02-01');
    expect(r.reducedPositions).toEqual([
      { symbol: 'SOLD', previousValue: 400 },
      { symbol: 'TRIM', previousValue: 120 },
    ]);
    expect(r.addedPositions).toEqual([{ symbol: 'NEW', value: 50, isNew: true }]);
    expect(addedPositionsHeading(r.addedPositions)).toBe('New Positions');
    expect(addedPositionsHeading([...r.addedPositions, { symbol: 'SPAXX', value: 10, isNew: false }])).toBe('New and Increased Positions');
  });
});
