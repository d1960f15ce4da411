import { useCallback, useEffect, useState } from 'react';
import { useHostRead, useHostWrite, type HostWrite } from '../../app/hostHooks';
import { CommandFailure } from '../../errors';
import type { DataSource } from '../../records';
import { readStored, writeStored } from '../../storage';
import { ledgerSortKey, parseLedgerSort, type LedgerSort } from './ledger';
import { useDecisionReads, type DecisionReads } from './useDecisionReads';
import { usePriceRefresh } from './usePriceRefresh';
import { useProposalInbox } from './useProposalInbox';

// The ledger's own choices (its order, the lineages open) and what is done
// with a stored decision: deleted after a question, or a dismissal undone.
function useLedger(write: HostWrite, reads: DecisionReads) {
  const { reloadList, setError } = reads;
  const [ledgerSort, setLedgerSort] = useState<LedgerSort>(() => parseLedgerSort(readStored(ledgerSortKey)));
  const [deleteTarget, setDeleteTarget] = useState<{ id: number; label: string } | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const [deleteError, setDeleteError] = useState<CommandFailure | null>(null);
  const [lineageOpen, setLineageOpen] = useState<Record<number, boolean>>({});

  useEffect(() => writeStored(ledgerSortKey, JSON.stringify(ledgerSort)), [ledgerSort]);

  const chooseDeleteTarget = useCallback((target: { id: number; label: string } | null) => {
    setDeleteError(null);
    setDeleteTarget(target);
  }, []);

  /** Resolves with the label of the decision deleted, else null (the dialog says why). */
  const deleteDecision = useCallback(async (): Promise<string | null> => {
    if (!deleteTarget) return null;
    setDeleteBusy(true);
    setDeleteError(null);
    try {
      await write('delete_allocation_decision', { id: deleteTarget.id });
      await reloadList();
      setDeleteTarget(null);
      return deleteTarget.label;
    } catch (e) {
      setDeleteError(CommandFailure.of(e));
      return null;
    } finally {
      setDeleteBusy(false);
    }
  }, [write, deleteTarget, reloadList]);

  const restore = useCallback(
    async (id: number) => {
      try {
        await write('delete_allocation_decision', { id });
        await reloadList();
      } catch (e) {
        setError(CommandFailure.of(e));
      }
    },
    [write, reloadList, setError],
  );

  const toggleLineage = useCallback((id: number) => setLineageOpen((m) => ({ ...m, [id]: !m[id] })), []);

  return {
    ledgerSort,
    sortBy: setLedgerSort,
    deleteTarget,
    setDeleteTarget: chooseDeleteTarget,
    deleteBusy,
    deleteError,
    deleteDecision,
    restore,
    lineageOpen,
    toggleLineage,
  };
}

/** Everything the Decisions screen shows and does: its reads, its prices, the inbox and the ledger. */
export function useDecisions(dataSource: DataSource, shown: boolean) {
  const read = useHostRead(dataSource);
  const write = useHostWrite(dataSource);
  const reads = useDecisionReads(dataSource, read);
  const ledger = useLedger(write, reads);
  const inbox = useProposalInbox(dataSource, read, write, reads);
  const prices = usePriceRefresh(dataSource, shown, read, write, reads);
  const { decisions, proposals, valuations, loading, error, loadDecisions } = reads;
  return { decisions, proposals, valuations, loading, error, loadDecisions, ...prices, ...ledger, ...inbox };
}

export type DecisionsState = ReturnType<typeof useDecisions>;
