import { useCallback, useEffect, useState } from 'react';
import type { HostRead, HostWrite } from '../../app/hostHooks';
import type { AllocationDecision, AllocationProposal } from '../../decisionRecords';
import { CommandFailure } from '../../errors';
import type { DataSource } from '../../records';
import { attributionProblem, confirmInput, dismissAllQuestion, dismissInput, openDraft, type ConfirmDraft } from './proposals';
import { asList, valuationOf, type DecisionReads } from './useDecisionReads';

export type InboxTab = 'proposed' | 'decisions' | 'dismissed';

/** A draft whose decision is already stored only retries the reload, never a second save. */
export type Draft = ConfirmDraft & { savedId?: number };

// The inbox's tabs and what is done with a proposal: dismissed (one or all),
// or confirmed through its draft into a stored decision.
export function useProposalInbox(dataSource: DataSource, read: HostRead, write: HostWrite, reads: DecisionReads) {
  const { proposals, setProposals, reloadList, setError, setLoading, setDecisions, setValuation } = reads;
  const [inboxTab, setInboxTab] = useState<InboxTab>('proposed');
  const [confirmDraft, setConfirmDraft] = useState<Draft | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);
  // The page's own refusal of a draft in words, or the command's failure.
  const [confirmError, setConfirmError] = useState<string | CommandFailure | null>(null);

  // Proposals hold transaction ids of the database they were scanned from:
  // they never survive a switch, so they cannot be stored into the other one.
  useEffect(() => {
    setProposals([]);
    setConfirmDraft(null);
  }, [dataSource, setProposals]);

  const dismiss = useCallback(
    async (proposal: AllocationProposal) => {
      try {
        await write('dismiss_proposal', { input: dismissInput(proposal) });
        setProposals((list) => list.filter((p) => p !== proposal));
        await reloadList();
      } catch (e) {
        setError(CommandFailure.of(e));
      }
    },
    [write, reloadList, setProposals, setError],
  );

  const dismissAll = useCallback(async () => {
    if (!window.confirm(dismissAllQuestion(proposals.length))) return;
    setLoading(true);
    setError(null);
    try {
      await Promise.all(proposals.map((p) => write('dismiss_proposal', { input: dismissInput(p) })));
      setProposals([]);
      await reloadList();
    } catch (e) {
      setError(CommandFailure.of(e));
    } finally {
      setLoading(false);
    }
  }, [write, proposals, reloadList, setProposals, setError, setLoading]);

  const openConfirm = useCallback(
    (index: number) => {
      setConfirmError(null);
      setConfirmDraft(openDraft(proposals, index));
    },
    [proposals],
  );

  const saveConfirm = useCallback(async () => {
    const draft = confirmDraft;
    if (!draft) return;
    const problem = attributionProblem(draft.legs);
    if (problem !== null) {
      setConfirmError(problem);
      return;
    }
    setConfirmBusy(true);
    setConfirmError(null);
    try {
      let id = draft.savedId;
      if (id === undefined) {
        id = await write('confirm_allocation_decision', { input: confirmInput(draft) });
        const savedId = id;
        setConfirmDraft((d) => (d === draft ? { ...draft, savedId } : d));
        setProposals((list) => list.filter((p) => p !== draft.proposal));
      }
      const list = await read('list_allocation_decisions', { status: null });
      setDecisions(asList<AllocationDecision>(list));
      if (id !== 0) setValuation(id, await valuationOf(read, id));
      setConfirmDraft(null);
      setInboxTab('decisions');
    } catch (e) {
      setConfirmError(CommandFailure.of(e));
    } finally {
      setConfirmBusy(false);
    }
  }, [read, write, confirmDraft, setProposals, setDecisions, setValuation]);

  return {
    inboxTab,
    setInboxTab,
    confirmDraft,
    setConfirmDraft,
    confirmBusy,
    confirmError,
    dismiss,
    dismissAll,
    openConfirm,
    saveConfirm,
  };
}
