import { describe, expect, it } from 'vitest';
import type { SleeveSummary, SleeveValuePoint } from '../../records';
import { clearLabelTops, sideMargins, type FlowNode, layoutFlow, nameTagAnchors, shareChangeText, shareLabelSize } from './flow';
import { periodCardRows } from './flowCard';

const sleeve = (sleeveId: string, name: string, totalValue: number): SleeveSummary =>
  ({ sleeveId, name, totalValue, symbols: ['X'] }) as SleeveSummary;

const dates = (n: number) => Array.from({ length: n }, (_, i) => `2026-${String(1 + Math.floor(i / 28)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`);
const history = (values: Record<string, number>): SleeveValuePoint[] =>
  Object.entries(values).map(([snapshotDate, totalValue]) => ({ snapshotDate, totalValue }));

describe('flow layout', () => {
  it.each([
    [10, 10],
    [50, 10],
    [3, 3],
  ])('%i snapshots give %i columns, first and last among them', (n, columns) => {
    const all = dates(n);
    const layout = layoutFlow([sleeve('a', 'Core', 10)], { a: history(Object.fromEntries(all.map((d) => [d, 100]))) }, 900, 700);
    expect(layout?.sampledDates).toHaveLength(columns);
    expect(layout?.sampledDates[0]).toBe(all[0]);
    expect(layout?.sampledDates.at(-1)).toBe(all.at(-1));
  });

  it('keeps an empty column in place: bands stop before it and blocks stay in their own columns', () => {
    const sleeves = [sleeve('a', 'Core', 200), sleeve('b', 'Reserve', 100)];
    const layout = layoutFlow(
      sleeves,
      {
        a: history({ '2026-01-01': 100, '2026-02-01': 0, '2026-03-01': 300 }),
        b: history({ '2026-01-01': 50, '2026-02-01': 0, '2026-03-01': 50 }),
      },
      900,
      700,
    );
    if (!layout) throw new Error('expected a layout');
    expect(layout.nodes.map((n) => n.id)).toEqual(['0:Core', '0:Reserve', '2:Core', '2:Reserve']);
    expect(layout.links).toHaveLength(0);
    expect(layout.intervalZones).toHaveLength(0);
    // column k of 3 starts at 80 + k × (900 − 140 − 80 − 5) / 2
    expect(layout.nodes.map((n) => n.x0)).toEqual([80, 80, 755, 755]);
    // one vertical scale: heights follow the blocks' own values
    const [core0, reserve0, core2] = layout.nodes;
    const h = (n: typeof core0) => (n ? n.y1 - n.y0 : 0);
    expect(h(core0) / h(reserve0)).toBeCloseTo(2);
    expect(h(core2) / h(core0)).toBeCloseTo(3);
  });

  it('orders blocks by current value, links neighbours and measures shares and zones', () => {
    const layout = layoutFlow(
      [sleeve('b', 'Reserve', 100), sleeve('a', 'Core', 900)],
      { a: history({ '2026-01-01': 300, '2026-02-01': 600 }), b: history({ '2026-01-01': 100, '2026-02-01': 0.5 }) },
      900,
      500,
    );
    if (!layout) throw new Error('expected a layout');
    expect(layout.orderedNames).toEqual(['Core', 'Reserve']);
    expect(layout.colorMap).toEqual({ Core: '#0F172A', Reserve: '#F97316' });
    expect(layout.links.map((l) => [l.source.id, l.target.id, l.value])).toEqual([
      ['0:Core', '1:Core', 600],
      ['0:Reserve', '1:Reserve', 1],
    ]);
    expect(layout.columnShares[0]).toEqual({ Core: 75, Reserve: 25 });
    const zone = layout.intervalZones[0];
    expect(zone?.x).toBe(85);
    expect(zone?.width).toBe(900 - 140 - 5 - 85);
    const core = layout.nodes.filter((n) => n.name === 'Core');
    expect(zone?.sleeveZones.Core).toEqual({ y0: Math.min(core[0]!.y0, core[1]!.y0), y1: Math.max(core[0]!.y1, core[1]!.y1) });
    for (const n of layout.nodes) {
      expect(n.y0).toBeGreaterThanOrEqual(28 - 1e-6);
      expect(n.y1).toBeLessThanOrEqual(500 - 52 + 1e-6);
    }
  });

  it('gives a sleeve that starts after another ends a column of its own, not a place in the earlier one', () => {
    // No sleeve runs through all three dates: the layout must still see three columns.
    const layout = layoutFlow(
      [sleeve('a', 'Core', 200), sleeve('b', 'Reserve', 100)],
      { a: history({ '2026-01-01': 100, '2026-02-01': 100 }), b: history({ '2026-03-01': 100 }) },
      900,
      700,
    );
    if (!layout) throw new Error('expected a layout');
    // each block stands alone in its column, so all three sit at the same height
    expect(layout.nodes.map((n) => [n.id, n.y0, n.y1])).toEqual(
      ['0:Core', '1:Core', '2:Reserve'].map((id) => [id, layout.nodes[0]?.y0, layout.nodes[0]?.y1]),
    );
    expect(layout.nodes[0]?.y0).toBeCloseTo(28);
    expect(layout.nodes[0]?.y1).toBeCloseTo(700 - 52);
  });

  it.each([
    ['no sleeves', [], {}],
    ['one snapshot', [sleeve('a', 'Core', 1)], { a: history({ '2026-01-01': 5 }) }],
    ['only zero values', [sleeve('a', 'Core', 1)], { a: history({ '2026-01-01': 0, '2026-02-01': 0 }) }],
  ])('%s gives the empty diagram', (_, sleeves, values) => {
    expect(layoutFlow(sleeves as SleeveSummary[], values, 900, 700)).toBeNull();
  });

  it('a width narrower than the margins gives the empty diagram, not negative sizes', () => {
    const values = { a: history({ '2026-01-01': 5, '2026-02-01': 6 }) };
    expect(layoutFlow([sleeve('a', 'Core', 1)], values, 0, 700)).toBeNull();
    expect(layoutFlow([sleeve('a', 'Core', 1)], values, 900, 60)).toBeNull();
  });
});

describe('the period card', () => {
  it.each([
    [{ cashFlow: 80 }, ['Start', 'Market Impact']],
    [{ cashFlow: -150 }, ['Start', 'Cash Flow', 'Market Impact']],
    [{ netBuys: 5, netSells: 12_345 }, ['Start', 'Net Buys', 'Net Sells', 'Market Impact']],
  ])('the card rows for %j', (figures, labels) => {
    const rows = periodCardRows({ startValue: 1000, endValue: 1000, netBuys: 0, netSells: 0, cashFlow: 0, marketImpact: 0, ...figures });
    expect(rows.map((r) => r.label)).toEqual(labels);
  });

  it('writes every amount in whole dollars, sells negative, and the market impact as a percent or, from zero, in dollars', () => {
    const base = { endValue: 0, netBuys: 23_400, cashFlow: -812, netSells: 12_345 };
    const rows = periodCardRows({ ...base, startValue: 822_065, marketImpact: 20_551.6 }, 'en-US');
    expect(rows.map((r) => r.text)).toEqual(['$822,065', '+$23,400', '−$12,345', '−$812', '+2.5%']);
    expect(rows.find((r) => r.label === 'Net Sells')?.color).toBe('#b91c1c');
    expect(rows.at(-1)?.color).toBe('#15803d');
    expect(periodCardRows({ ...base, startValue: 0, marketImpact: 1500 }, 'en-US').at(-1)?.text).toBe('+$1,500');
  });
});

describe('flow labels', () => {
  it.each([
    [2.9, null],
    [3, 10],
    [10, 12],
    [20, 14],
  ])('share %d%% labels at %s', (share, size) => expect(shareLabelSize(share)).toBe(size));

  it.each([
    [-10.1, '−10.1 pts'],
    [2.3, '+2.3 pts'],
    [0, '0.0 pts'],
  ])('a change of share %d reads %s', (change, text) => expect(shareChangeText(change)).toBe(text));

  // Labels 30 high, the dates beginning at 300.
  it.each([
    ['far apart: each beside its block', [40, 120, 200], [40, 120, 200]],
    ['two close blocks: the lower pushed down', [40, 55, 200], [40, 70, 200]],
    ['the lowest near the dates: lifted above them', [40, 120, 290], [40, 120, 270]],
    ['lifted into the one above: both lifted', [40, 250, 285], [40, 240, 270]],
    ['given in any order', [290, 40, 250], [270, 40, 240]],
  ])('%s', (_, wanted, tops) => expect(clearLabelTops(wanted, 30, 300)).toEqual(tops));

  it('widens a side only as far as its widest figure needs, more at a larger text size', () => {
    expect(sideMargins([['$512k', '(4.0%)']], [['$1.2M  +$80k', '(9.0%)']], 1)).toEqual({ left: 80, right: 140 });
    const wide = [['$12.35M', '(59.7% of sleeved)']];
    const standard = sideMargins(wide, [['$3.70M  +$1.85M', '(74.3% of sleeved)  +14.6 pts']], 1);
    expect(standard.left).toBeGreaterThan(80);
    expect(standard.right).toBeGreaterThan(140);
    const comfortable = sideMargins(wide, [], 1.125);
    expect(comfortable.left).toBeGreaterThan(standard.left);
    expect(comfortable.right).toBe(140);
  });
});

describe('name tags', () => {
  const node = (name: string, colIdx: number, y0: number): FlowNode =>
    ({ id: `${colIdx}:${name}`, name, colIdx, date: '', value: 1, x0: colIdx * 100, x1: colIdx * 100 + 10, y0, y1: y0 + 20 }) as FlowNode;

  it('tags an ongoing sleeve at the right edge above its highest block and an ended one above its last block', () => {
    const nodes = [node('Core', 0, 80), node('Core', 1, 40), node('Core', 2, 60), node('Old', 0, 10), node('Old', 1, 120)];
    const anchors = nameTagAnchors(nodes, 2, 500);
    expect(anchors.get('Core')).toEqual({ right: 500, bottom: 40 });
    expect(anchors.get('Old')).toEqual({ right: 110, bottom: 120 });
  });
});
