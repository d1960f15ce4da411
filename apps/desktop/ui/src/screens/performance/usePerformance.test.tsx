// @vitest-environment jsdom
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandFailure, failureWords } from '../../errors';
import type { DataSource, SnapshotSummary } from '../../records';
import { withQueryClient } from '../../../test/testQueryClient';
import { usePerformance } from './usePerformance';

const snap = (id: number, date: string, total: number): SnapshotSummary => ({
  snapshot_id: id,
  snapshot_date: date,
  total_value: total,
  in_market_value: total,
  ballast_value: 0,
  num_holdings: 1,
});

const holdings = (total: number) => ({
  snapshot: snap(1, '2024-01-01', total),
  holdings: [{ symbol: 'VTI', totalValue: total, gainLossDollar: null, gainLossPercent: null, quantity: total / 100, currentPrice: 100, category: null, accountPositions: 1 }],
});

type Answers = Record<string, unknown>;

// Answers by command name; an Error value rejects with its message, as the host does.
function installBridge(answers: Answers) {
  const calls: Array<{ cmd: string; args: Record<string, unknown> }> = [];
  window.__ZARN_BRIDGE__ = {
    invoke: (cmd, args) => {
      calls.push({ cmd, args });
      const answer = answers[cmd];
      return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer ?? null);
    },
  };
  return calls;
}

function mount(source: DataSource, showActionDialog = vi.fn()) {
  const hook = renderHook(
    ({ dataSource }: { dataSource: DataSource }) =>
      usePerformance({ dataSource, shown: true, holdings: [], showActionDialog }),
    { initialProps: { dataSource: source }, wrapper: withQueryClient() },
  );
  return { ...hook, showActionDialog };
}

const twoSnapshots: Answers = {
  get_portfolio_history: [snap(2, '2024-02-01', 1200), snap(1, '2024-01-01', 1000)],
  get_snapshots_summary: { total_snapshots: 2, from_date: '2024-01-01', to_date: '2024-02-01', current_snapshot: null },
  get_portfolio_data: [],
  list_cashlike_holdings: [],
  get_portfolio_changes: { total_change: 200 },
  get_snapshot_holdings: holdings(1000),
  get_benchmark_data_cmd: [],
};

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
  vi.restoreAllMocks();
});

describe('usePerformance loads', () => {
  it('keeps the range data when only the Dietz result fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    installBridge({ ...twoSnapshots, get_modified_dietz: new Error('Need at least 2 snapshots to calculate performance') });
    const { result } = mount('Portfolio');
    await waitFor(() => expect(result.current.loading).toBe(false));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Dietz not available:', CommandFailure.of('Need at least 2 snapshots to calculate performance')));
    expect(result.current.history).toHaveLength(2);
    expect(result.current.rangeComparison).toEqual({ total_change: 200 });
    expect(result.current.dietz).toBeNull();
    expect(result.current.flowCount).toBe(0);
  });

  it('shows a single snapshot without comparison or Dietz result', async () => {
    const calls = installBridge({ ...twoSnapshots, get_portfolio_history: [snap(1, '2024-01-01', 1000)] });
    const { result } = mount('Portfolio');
    await waitFor(() => expect(result.current.summary).not.toBeNull());
    expect(result.current.history).toHaveLength(1);
    expect(result.current.comparison).toBeNull();
    expect(calls.map((c) => c.cmd)).not.toContain('get_modified_dietz');
  });

  it('keeps no figures of an earlier range when the chosen range holds no snapshot', async () => {
    const answers: Answers = { ...twoSnapshots, get_modified_dietz: { dietz_return_pct: 1, flow_count: 0, flow_periods: [] } };
    installBridge(answers);
    const { result } = mount('Portfolio');
    await waitFor(() => expect(result.current.history).toHaveLength(2));
    answers.get_portfolio_history = [];
    act(() => result.current.setRange('30'));
    await waitFor(() => expect(result.current.history).toEqual([]));
    expect(result.current.comparison).toBeNull();
    expect(result.current.dietz).toBeNull();
    expect(result.current.summary?.total_snapshots).toBe(2);
  });

  it('shows the range pair again when the chosen snapshot is dropped', async () => {
    const answers: Answers = { ...twoSnapshots, get_portfolio_changes_by_id: { total_change: 50 } };
    installBridge(answers);
    const { result } = mount('Portfolio');
    await waitFor(() => expect(result.current.comparison).toEqual({ total_change: 200 }));
    act(() => result.current.setChosenSnapshot(1));
    await waitFor(() => expect(result.current.comparison).toEqual({ total_change: 50 }));
    act(() => result.current.setChosenSnapshot(null));
    await waitFor(() => expect(result.current.comparison).toEqual({ total_change: 200 }));
  });

  it('shows the later range when an earlier range answers after it', async () => {
    let releaseAll = () => {};
    const late = new Promise<void>((resolve) => (releaseAll = resolve));
    const answers: Answers = { ...twoSnapshots, get_modified_dietz: { dietz_return_pct: 1, flow_count: 0, flow_periods: [] } };
    window.__ZARN_BRIDGE__ = {
      invoke: async (cmd, args) => {
        const whole = args.days === null || args.days === undefined;
        if (cmd === 'get_portfolio_history' && whole) {
          await late;
          return [snap(3, '2024-03-01', 9999), snap(1, '2024-01-01', 1000)];
        }
        return answers[cmd] ?? null;
      },
    };
    const { result } = mount('Portfolio');
    act(() => result.current.setRange('30'));
    await waitFor(() => expect(result.current.history.map((s) => s.total_value)).toEqual([1200, 1000]));
    await act(async () => releaseAll());
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.range).toBe('30');
    expect(result.current.history.map((s) => s.total_value)).toEqual([1200, 1000]);
  });

  it('clears the screen data when a load fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    installBridge({ ...twoSnapshots, get_snapshot_holdings: new Error('Snapshot 1 not found') });
    const { result } = mount('Portfolio');
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.history).toEqual([]);
    expect(result.current.summary).toBeNull();
  });
});

describe('usePerformance cash-flow actions', () => {
  it('opens the demo dialog instead of the form on the demo database', async () => {
    installBridge(twoSnapshots);
    const { result, showActionDialog } = mount('Demo');
    act(() => result.current.toggleFlowForm());
    expect(showActionDialog).toHaveBeenCalledWith('demo_readonly');
    expect(result.current.flowFormOpen).toBe(false);
  });

  it('routes the program refusal to the demo dialog and changes nothing else', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls = installBridge({ ...twoSnapshots, toggle_cash_flow_performance: new Error('demo portfolio is read-only') });
    const { result, showActionDialog } = mount('Demo');
    await act(() => result.current.toggleFlow(7, true));
    expect(calls.find((c) => c.cmd === 'toggle_cash_flow_performance')?.args).toEqual({ id: 7, included: false, source: 'Demo' });
    expect(showActionDialog).toHaveBeenCalledWith('demo_readonly');
  });

  it('keeps the form open when the add fails, and closes it after a stored flow', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const form = { date: '2024-01-15', flowType: 'withdrawal', amountText: '2500', description: '' };
    const answers: Answers = { ...twoSnapshots, add_manual_cash_flow: new Error('database error: UNIQUE constraint failed') };
    const calls = installBridge(answers);
    const { result, showActionDialog } = mount('Portfolio');
    act(() => result.current.toggleFlowForm());
    await act(() => result.current.addManualFlow(form));
    expect(result.current.flowFormOpen).toBe(true);
    expect(showActionDialog).not.toHaveBeenCalled();
    expect(result.current.flowFailure && failureWords(result.current.flowFailure).programText).toBe('database error: UNIQUE constraint failed');

    answers.add_manual_cash_flow = { id: 1, effective_date: '2024-01-15' };
    answers.get_modified_dietz = { dietz_return_pct: 1, start_date: '2024-01-01', end_date: '2024-02-01', flow_count: 1, flow_periods: [] };
    answers.get_modified_dietz_flows = [{ id: 1 }];
    await act(() => result.current.addManualFlow(form));
    expect(calls.filter((c) => c.cmd === 'add_manual_cash_flow').at(-1)?.args).toMatchObject({ amount: -2500, description: null });
    expect(result.current.flowFormOpen).toBe(false);
    // The list is read a page at a time, from its first row.
    await waitFor(() => expect(result.current.flowAt(0)).toEqual({ id: 1 }));
    expect(calls.find((c) => c.cmd === 'get_modified_dietz_flows')?.args).toEqual({ days: null, offset: 0, limit: 100, source: 'Portfolio' });
    expect(result.current.flowMessage).toBe('✓ Flow saved for 2024-01-15.');
    expect(result.current.flowFailure).toBeNull();

    // stored, but dated where the range's list does not reach
    answers.add_manual_cash_flow = { id: 2, effective_date: '2024-03-01' };
    await act(() => result.current.addManualFlow(form));
    expect(result.current.flowMessage).toMatch(/^✓ Flow saved for 2024-03-01\. It lies outside this range's snapshots/);
  });

  it('closes a form opened on the user database after a switch to Demo, without the demo dialog', async () => {
    installBridge(twoSnapshots);
    const { result, rerender, showActionDialog } = mount('Portfolio');
    act(() => result.current.toggleFlowForm());
    expect(result.current.flowFormOpen).toBe(true);
    rerender({ dataSource: 'Demo' });
    act(() => result.current.toggleFlowForm());
    expect(result.current.flowFormOpen).toBe(false);
    expect(showActionDialog).not.toHaveBeenCalled();
  });
});
