import { describe, expect, it } from 'vitest';
import { lineChartText } from './chartText';
import type { SleeveSummary } from './records';
import { performanceChartText } from './screens/performance/chart';
import { priceChartText } from './screens/portfolio/priceHistory';
import { flowDiagramText } from './screens/structure/flow';
import { sleeveChartText } from './screens/structure/sleeveChartModel';

const dollars = (v: number) => `$${v}`;

describe('lineChartText', () => {
  it.each([
    ['no points', [], 'Price: no figures to show.'],
    ['only gaps', [{ date: '2026-01-01', value: null }], 'Price: no figures to show.'],
    ['one point', [{ date: '2026-01-01', value: 5 }], 'Price: one point, on 2026-01-01; latest $5 on 2026-01-01.'],
    [
      'gaps at either end are not drawn, so not counted',
      [
        { date: '2026-01-01', value: null },
        { date: '2026-01-02', value: 4 },
        { date: '2026-01-03', value: 6 },
        { date: '2026-01-04', value: Number.NaN },
      ],
      'Price: 2 points from 2026-01-02 to 2026-01-03; latest $6 on 2026-01-03.',
    ],
  ])('%s', (_, points, text) => {
    expect(lineChartText('Price', points, dollars)).toBe(text);
  });
});

describe('each chart names what it shows and its latest figure', () => {
  it('reads the performance history, held newest first, from oldest to newest', () => {
    const history = [
      { snapshot_date: '2026-03-01', total_value: 1200.5 },
      { snapshot_date: '2026-02-01', total_value: 1000 },
    ];
    expect(performanceChartText(history as never, '30 Days')).toBe(
      'Portfolio total value, 30 Days: 2 points from 2026-02-01 to 2026-03-01; latest $1,200.50 on 2026-03-01.',
    );
  });

  it('names the symbol of a price chart', () => {
    expect(priceChartText('VTI', [{ snapshotDate: '2026-02-01', currentPrice: 250 }])).toBe(
      'VTI price: one point, on 2026-02-01; latest $250.00 on 2026-02-01.',
    );
  });

  it.each([
    ['value', 'Core sleeve value: 2 points from 2026-01-01 to 2026-02-01; latest $110.00 on 2026-02-01.'],
    ['change', 'Core sleeve change in value since the first snapshot: 2 points from 2026-01-01 to 2026-02-01; latest +10.00% on 2026-02-01.'],
    ['return', 'Core sleeve return on cost basis: one point, on 2026-01-01; latest −2.50% on 2026-01-01.'],
  ] as const)('plots the figure of the sleeve chart mode %s', (mode, text) => {
    const model = { labels: ['2026-01-01', '2026-02-01'], values: [100, 110], changes: [0, 10], returns: [-2.5, null] };
    expect(sleeveChartText('Core', model, mode)).toBe(text);
  });
});

describe('flowDiagramText', () => {
  it('names each sleeve with its latest value, a sleeve without one too', () => {
    const sleeves = [
      { sleeveId: 'a', name: 'Core' },
      { sleeveId: 'b', name: 'Cash' },
    ] as SleeveSummary[];
    const history = {
      a: [
        { snapshotDate: '2026-01-01', totalValue: 100 },
        { snapshotDate: '2026-02-01', totalValue: 120 },
        // A total that is not finite arrives as null, whatever its type says.
        { snapshotDate: '2026-03-01', totalValue: null as unknown as number },
      ],
    };
    expect(flowDiagramText(['2026-01-01', '2026-03-01'], sleeves, history)).toBe(
      'Flow of capital between sleeves from 2026-01-01 to 2026-03-01; latest values: Core $120.00, Cash no value.',
    );
  });
});
