// @vitest-environment jsdom
import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import type { SleeveSummary } from '../records';
import { withQueryClient } from '../testQueryClient';
import { useSleeveData } from './useSleeveData';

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

it('asks for the value histories at once and the other series only once they are wanted', async () => {
  const calls: string[] = [];
  window.__ZARN_BRIDGE__ = {
    invoke: (cmd, args) => {
      calls.push(`${cmd} ${String((args as { sleeveId?: string }).sleeveId ?? '')}`.trim());
      return Promise.resolve(cmd === 'get_sleeves' ? [sleeve('core', ['VTI']), sleeve('empty', [])] : points);
    },
  };
  const { result, rerender } = renderHook(({ wanted }) => useSleeveData('Portfolio', wanted), {
    initialProps: { wanted: false },
    wrapper: withQueryClient(),
  });
  await waitFor(() => expect(result.current.firstScreenValues).toEqual({ core: points }));
  expect(calls.sort()).toEqual(['get_sleeve_value_history core', 'get_sleeves']);
  expect(result.current.sleeveValueHistory).toEqual({});

  rerender({ wanted: true });
  await waitFor(() => expect(result.current.sleeveTransactions).toEqual({ core: points }));
  expect(result.current.sleeveValueHistory).toEqual({ core: points });
  expect(calls.sort()).toEqual([
    'get_sleeve_performance_history core',
    'get_sleeve_snapshot_trades core',
    'get_sleeve_top_member_history core',
    'get_sleeve_value_history core',
    'get_sleeves',
  ]);
});
