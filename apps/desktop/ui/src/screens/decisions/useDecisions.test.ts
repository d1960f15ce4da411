// @vitest-environment jsdom
import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AllocationProposal } from '../../decisionRecords';
import { failureWords } from '../../errors';
import type { DataSource } from '../../records';
import { withQueryClient } from '../../../test/testQueryClient';
import { pricesUpdatedAtKey } from './ledger';
import { useDecisions } from './useDecisions';

type Answer = (args: Record<string, unknown>) => unknown;

// The tables the host names as written by the writes below.
const decisionTables = ['allocation_decision_legs', 'allocation_decisions'];
const written: Record<string, readonly string[]> = {
  confirm_allocation_decision: decisionTables,
  dismiss_proposal: decisionTables,
  refresh_decision_source_prices: ['counterfactual_prices', 'market_data'],
};

// A bridge that answers each command from a table and logs the calls.
function installBridge(answers: Record<string, Answer>): { cmd: string; args: Record<string, unknown> }[] {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  window.__ZARN_BRIDGE__ = {
    invoke: async (cmd, args, heard) => {
      calls.push({ cmd, args });
      heard?.(written[cmd] ?? []);
      const answer = answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(args);
    },
  };
  return calls;
}

const proposal = { account_id: 'Z1', source_symbols: ['VTI'], destination_symbols: ['BND'], legs: [] } as unknown as AllocationProposal;

const useScreen = ({ source, shown }: { source: DataSource; shown: boolean }) => useDecisions(source, shown);
const mount = (props = { source: 'Portfolio' as DataSource, shown: true }) =>
  renderHook(useScreen, { initialProps: props, wrapper: withQueryClient() });

const names = (calls: { cmd: string }[]) => calls.map((c) => c.cmd);

describe('opening the Decisions screen', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    delete window.__ZARN_BRIDGE__;
  });

  it('refreshes prices on the first visit of the day only, and records the time', async () => {
    const calls = installBridge({
      list_allocation_decisions: () => [],
      refresh_decision_source_prices: () => ({ symbols_failed: [['AAA', 'boom']] }),
    });
    const { result, rerender } = mount();
    // The time is stored and the failure set in one step, but the failure reaches
    // the hook's result only with the next render.
    await waitFor(() => expect(localStorage.getItem(pricesUpdatedAtKey)).not.toBeNull());
    await waitFor(() => expect(result.current.priceNews.failed.map((f) => [f.symbol, failureWords(f.failure).programText])).toEqual([['AAA', 'boom']]));
    expect(result.current.error).toBeNull();
    expect(result.current.priceRefreshBusy).toBe(false);
    // The list reads no table the refresh writes: it is kept.
    expect(names(calls)).toEqual(['list_allocation_decisions', 'refresh_decision_source_prices']);
    expect(calls.every((c) => c.args.source === 'Portfolio')).toBe(true);

    // A second visit is drawn from what the page keeps.
    calls.length = 0;
    rerender({ source: 'Portfolio', shown: false });
    rerender({ source: 'Portfolio', shown: true });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(names(calls)).toEqual([]);
  });

  it('records no time when the refresh fails, so the next visit tries again', async () => {
    installBridge({ list_allocation_decisions: () => [] });
    const { result } = mount();
    await waitFor(() => expect(result.current.priceNews.refused && failureWords(result.current.priceNews.refused).programText).toBe('Command refresh_decision_source_prices not found'));
    expect(localStorage.getItem(pricesUpdatedAtKey)).toBeNull();
  });

  it.each([
    ['answers every confirmed decision from one read', () => [{ decision_id: 1, actual_value: 5 }], { 1: { decision_id: 1, actual_value: 5 } }],
    [
      'keeps a failed read as an error entry of each confirmed decision',
      () => {
        throw 'no prices';
      },
      { 1: { failure: expect.objectContaining({ cause: 'other' }) }, 2: { failure: expect.objectContaining({ cause: 'other' }) } },
    ],
  ])('%s', async (_, answer, valuations) => {
    localStorage.setItem(pricesUpdatedAtKey, String(Date.now()));
    const calls = installBridge({
      list_allocation_decisions: () => [
        { id: 1, status: 'confirmed', legs: [] },
        { id: 2, status: 'confirmed', legs: [] },
        { id: 3, status: 'dismissed', legs: [] },
      ],
      get_counterfactuals: answer,
    });
    const { result } = mount();
    await waitFor(() => expect(result.current.valuations).toEqual(valuations));
    expect(names(calls).filter((c) => c.startsWith('get_counterfactual'))).toEqual(['get_counterfactuals']);
    expect(result.current.error).toBeNull();
  });

  it('forgets scanned proposals when the data source changes', async () => {
    localStorage.setItem(pricesUpdatedAtKey, String(Date.now()));
    installBridge({ list_allocation_decisions: () => [], propose_allocation_decisions: () => [proposal] });
    const { result, rerender } = mount();
    await act(() => result.current.loadDecisions(true));
    expect(result.current.proposals).toHaveLength(1);
    act(() => result.current.openConfirm(0));
    expect(result.current.confirmDraft).not.toBeNull();
    rerender({ source: 'Demo', shown: true });
    expect(result.current.proposals).toEqual([]);
    expect(result.current.confirmDraft).toBeNull();
  });

  it('never saves a confirmed draft twice when the reload after it fails', async () => {
    localStorage.setItem(pricesUpdatedAtKey, String(Date.now()));
    let listFails = false;
    const calls = installBridge({
      list_allocation_decisions: () => {
        if (listFails) throw 'database is locked';
        return [];
      },
      propose_allocation_decisions: () => [proposal],
      confirm_allocation_decision: () => 9,
      get_counterfactual: () => ({ actual_value: 1 }),
    });
    const { result } = mount();
    await act(() => result.current.loadDecisions(true));
    act(() => result.current.openConfirm(0));
    listFails = true;
    await act(() => result.current.saveConfirm());
    const refused = result.current.confirmError;
    expect(typeof refused !== 'string' && refused && failureWords(refused).programText).toBe('database is locked');
    expect(result.current.error).toBeNull();
    expect(result.current.confirmDraft?.savedId).toBe(9);
    expect(result.current.proposals).toEqual([]);
    listFails = false;
    await act(() => result.current.saveConfirm());
    expect(names(calls).filter((c) => c === 'confirm_allocation_decision')).toHaveLength(1);
    expect(result.current.confirmDraft).toBeNull();
    expect(result.current.inboxTab).toBe('decisions');
  });

  it('refuses an attribution above its sale in the dialog, without sending it', async () => {
    localStorage.setItem(pricesUpdatedAtKey, String(Date.now()));
    const sale = { transaction_id: 1, order_date: '2024-03-11', symbol: 'VTI', action_type: 'SELL', amount: 4100, amount_attributed: 4100 };
    const calls = installBridge({
      list_allocation_decisions: () => [],
      propose_allocation_decisions: () => [{ ...proposal, legs: [sale] }],
      confirm_allocation_decision: () => 9,
    });
    const { result } = mount();
    await act(() => result.current.loadDecisions(true));
    act(() => result.current.openConfirm(0));
    const draft = result.current.confirmDraft;
    if (!draft) throw new Error('no draft');
    act(() => result.current.setConfirmDraft({ ...draft, legs: draft.legs.map((l) => ({ ...l, amount_attributed: 29000 })) }));
    await act(() => result.current.saveConfirm());
    expect(result.current.confirmError).toBe('The amount attributed to the VTI sale of 2024-03-11 must be above 0 and at most 4100.00.');
    expect(names(calls)).not.toContain('confirm_allocation_decision');
    expect(result.current.confirmDraft).not.toBeNull();
  });

  it('asks before dismissing all, sends nothing when declined, and empties the inbox when all succeed', async () => {
    localStorage.setItem(pricesUpdatedAtKey, String(Date.now()));
    const second = { ...proposal, source_symbols: ['QQQ'] };
    const calls = installBridge({
      list_allocation_decisions: () => [],
      propose_allocation_decisions: () => [proposal, second],
      dismiss_proposal: () => 1,
    });
    const { result } = mount();
    await act(() => result.current.loadDecisions(true));
    const ask = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    await act(() => result.current.dismissAll());
    expect(ask).toHaveBeenLastCalledWith(expect.stringMatching(/^Dismiss all 2 proposals\?/));
    expect(names(calls)).not.toContain('dismiss_proposal');
    await act(() => result.current.dismissAll());
    expect(calls.filter((c) => c.cmd === 'dismiss_proposal').map((c) => (c.args.input as { name: string }).name)).toEqual([
      'VTI → BND, ',
      'QQQ → BND, ',
    ]);
    expect(result.current.proposals).toEqual([]);
    expect(result.current.loading).toBe(false);
    ask.mockRestore();
  });
});
