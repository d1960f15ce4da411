// @vitest-environment jsdom
import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import type { SleeveSummary } from '../records';
import { withQueryClient } from '../../test/testQueryClient';
import { useSleeveChartSeries, useSleeveData } from './useSleeveData';

const sleeve = (sleeveId: string, symbols: string[]): SleeveSummary => ({
  sleeveId,
  name: sleeveId,
  role: null,
  notesMarkdown: null,
  displayOrder: 0,
  symbolCount: symbols.length,
  totalValue: 0,
  totalCostBasis: 0,
  percentOfPortfolio: 0,
  symbols,
  createdAt: '2024-01-01',
  updatedAt: '2024-01-01',
});

const points = [{ snapshotDate: '2024-01-01', totalValue: 100 }];

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
});

it('asks for the value histories at once, the performance histories once wanted, and a chart\'s series only for its sleeve', async () => {
  const calls: string[] = [];
  window.__ZARN_BRIDGE__ = {
    invoke: (cmd, args) => {
      calls.push(`${cmd} ${String((args as { sleeveId?: string }).sleeveId ?? '')}`.trim());
      return Promise.resolve(cmd === 'get_sleeves' ? [sleeve('core', ['VTI']), sleeve('bonds', ['BND']), sleeve('empty', [])] : points);
    },
  };
  const { result, rerender } = renderHook(
    ({ wanted, expanded }) => ({ rows: useSleeveData('Portfolio', wanted), chart: useSleeveChartSeries('Portfolio', expanded, wanted) }),
    { initialProps: { wanted: false, expanded: ['core'] }, wrapper: withQueryClient() },
  );
  await waitFor(() => expect(result.current.rows.firstScreenPerformance).toEqual({ core: points, bonds: points }));
  expect(calls.sort()).toEqual(['get_sleeve_performance_history bonds', 'get_sleeve_performance_history core', 'get_sleeves']);
  expect(result.current.rows.sleeveValueHistory).toEqual({});

  rerender({ wanted: true, expanded: ['core'] });
  await waitFor(() => expect(result.current.chart.sleeveTransactions).toEqual({ core: points }));
  await waitFor(() => expect(result.current.rows.sleevePerformanceHistory).toEqual({ core: points, bonds: points }));
  expect(result.current.rows.sleeveValueHistory).toEqual({ core: points, bonds: points });
  expect(result.current.chart.sleeveSymbolHistory).toEqual({ core: points });
  expect(calls.sort()).toEqual([
    'get_sleeve_performance_history bonds',
    'get_sleeve_performance_history core',
    'get_sleeve_snapshot_trades core',
    'get_sleeve_top_member_history core',
    'get_sleeve_value_history bonds',
    'get_sleeve_value_history core',
    'get_sleeves',
  ]);
});

it('fills each sleeve\'s row as its own answers arrive, while another sleeve\'s are still on their way', async () => {
  let answerBonds = () => {};
  const bondsHeld = new Promise<void>((resolve) => (answerBonds = resolve));
  window.__ZARN_BRIDGE__ = {
    invoke: async (cmd, args) => {
      if (cmd === 'get_sleeves') return [sleeve('core', ['VTI']), sleeve('bonds', ['BND'])];
      if (cmd === 'get_sleeve_performance_history' && (args as { sleeveId: string }).sleeveId === 'bonds') await bondsHeld;
      return points;
    },
  };
  const { result } = renderHook(() => useSleeveData('Portfolio', true), { wrapper: withQueryClient() });
  await waitFor(() => expect(result.current.sleevePerformanceHistory).toEqual({ core: points }));
  answerBonds();
  await waitFor(() => expect(result.current.sleevePerformanceHistory).toEqual({ core: points, bonds: points }));
});
