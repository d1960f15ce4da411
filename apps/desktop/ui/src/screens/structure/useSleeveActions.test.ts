// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { useMessageBar } from '../../app/useMessageBar';
import { failureWords } from '../../errors';
import type { DataSource, SleeveSummary } from '../../records';
import { withQueryClient } from '../../../test/testQueryClient';
import { useSleeveActions } from './useSleeveActions';

const core: SleeveSummary = {
  sleeveId: 'core',
  name: 'Core',
  role: null,
  notesMarkdown: null,
  displayOrder: 0,
  symbolCount: 0,
  totalValue: 0,
  totalCostBasis: 0,
  percentOfPortfolio: 0,
  symbols: [],
  createdAt: '2026-01-01',
  updatedAt: '2026-01-01',
};

function useScreen(source: DataSource) {
  const bar = useMessageBar();
  const context = { dataSource: source, holdings: [], pending: 0, showActionDialog: () => {}, showMessage: bar.showMessage, showFailure: bar.showFailure, announce: () => {} };
  const actions = useSleeveActions(context, { sleeveList: [core] });
  return { message: bar.message, failure: bar.failure, actions };
}

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
});

it('takes the message of an earlier action off the bar once its sleeve is deleted, and keeps it when the deletion failed', async () => {
  let refuse = false;
  window.__ZARN_BRIDGE__ = {
    invoke: async (cmd) => {
      if (cmd === 'delete_sleeve' && refuse) throw 'database is locked';
      return cmd === 'delete_sleeve' ? [] : [{ ...core, symbols: ['VTI'] }];
    },
  };
  const { result } = renderHook(() => useScreen('Portfolio'), { wrapper: withQueryClient() });
  await act(() => result.current.actions.addSymbolToSleeve('core', 'VTI'));
  expect(result.current.message).toBe('✓ Added VTI to Core');

  refuse = true;
  await act(() => result.current.actions.deleteSleeve('core'));
  expect(result.current.message).toBe('');
  expect(result.current.failure && failureWords(result.current.failure.failure).programText).toBe('database is locked');

  await act(() => result.current.actions.addSymbolToSleeve('core', 'VTI'));
  refuse = false;
  await act(() => result.current.actions.deleteSleeve('core'));
  expect(result.current.message).toBe('');
  expect(result.current.failure).toBeNull();
});
