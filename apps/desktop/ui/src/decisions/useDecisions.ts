import { useCallback, useEffect, useRef, useState } from 'react';
import { useHostRead, useHostWrite, type HostRead } from '../app/hostHooks';
import type { AllocationDecision, AllocationProposal, Valuation, Valuations } from '../decisionRecords';
import { errorText } from '../errors';
import type { DataSource } from '../records';
import { readStored, writeStored } from '../storage';
import {
  isPriceRefreshDue,
  ledgerSortKey,
  parseLedgerSort,
  parseStoredTime,
  priceRefreshNews,
  pricesUpdatedAtKey,
  type LedgerSort,
  type PriceRefreshNews,
} from './ledger';
import { attributionProblem, confirmInput, dismissAllQuestion, dismissInput, openDraft, type ConfirmDraft } from './proposals';

export type InboxTab = 'proposed' | 'decisions' | 'dismissed';

/** A draft whose decision is already stored only retries the reload, never a second save. */
export type Draft = ConfirmDraft & { savedId?: number };

const asList = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

// The state that the ledger and the proposal inbox share, and every action of
// the two. The reads come from what the page keeps, asked again after a write;
// what a scan proposes is the user's list to work through, so it is held here
// and never outlives its database.
export function useDecisions(dataSource: DataSource, shown: boolean) {
  const [decisions, setDecisions] = useState<AllocationDecision[]>([]);
  const [proposals, setProposals] = useState<AllocationProposal[]>([]);
  const [valuations, setValuations] = useState<Valuations>({});
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [priceRefreshBusy, setPriceRefreshBusy] = useState(false);
  const [priceOutage, setPriceOutage] = useState<PriceRefreshNews['outage']>(null);
  const [lastPriceRefreshAt, setLastPriceRefreshAt] = useState(() => parseStoredTime(readStored(pricesUpdatedAtKey)));
  const [ledgerSort, setLedgerSort] = useState<LedgerSort>(() => parseLedgerSort(readStored(ledgerSortKey)));
  const [deleteTarget, setDeleteTarget] = useState<{ id: number; label: string } | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const [inboxTab, setInboxTab] = useState<InboxTab>('proposed');
  const [confirmDraft, setConfirmDraft] = useState<Draft | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);
  const [confirmError, setConfirmError] = useState<string | null>(null);
  const [lineageOpen, setLineageOpen] = useState<Record<number, boolean>>({});
  const [fetchingSymbols, setFetchingSymbols] = useState<Record<string, boolean>>({});

  const read = useHostRead(dataSource);
  const write = useHostWrite(dataSource);
  // The source shown now: an answer for another one is not applied.
  const sourceRef = useRef(dataSource);
  sourceRef.current = dataSource;
  const stillShown = (source: DataSource) => () => sourceRef.current === source;
  const lastAtRef = useRef(lastPriceRefreshAt);
  lastAtRef.current = lastPriceRefreshAt;
  const refreshBusyRef = useRef(false);

  useEffect(() => writeStored(ledgerSortKey, JSON.stringify(ledgerSort)), [ledgerSort]);

  // Proposals hold transaction ids of the database they were scanned from:
  // they never survive a switch, so they cannot be stored into the other one.
  useEffect(() => {
    setProposals([]);
    setConfirmDraft(null);
  }, [dataSource]);

  const reloadList = useCallback(async (call: HostRead) => {
    const list = await call('list_allocation_decisions', { status: null });
    if (Array.isArray(list)) setDecisions(list);
  }, []);

  const loadDecisions = useCallback(
    async (rescan = false) => {
      const live = stillShown(dataSource);
      setLoading(true);
      setError(null);
      try {
        const [list, proposed] = await Promise.all([
          read('list_allocation_decisions', { status: null }),
          // A scan is asked afresh each time; the list and valuations come from what is kept.
          rescan ? read('propose_allocation_decisions', { accountId: null, lookbackDays: 365 }, { fresh: true }) : Promise.resolve(null),
        ]);
        if (!live()) return;
        if (rescan) setProposals(asList<AllocationProposal>(proposed));
        const loaded = asList<AllocationDecision>(list);
        setDecisions(loaded);
        const entries = await Promise.all(
          loaded
            .filter((d) => d.status === 'confirmed')
            .map((d) =>
              read('get_counterfactual', { decisionId: d.id }).then(
                (v): [number, Valuation] => [d.id, v],
                (e: unknown): [number, Valuation] => [d.id, { error: errorText(e) }],
              ),
            ),
        );
        if (live()) setValuations(Object.fromEntries(entries));
      } catch (e) {
        if (live()) setError(errorText(e));
      } finally {
        setLoading(false);
      }
    },
    [dataSource, read],
  );

  const refreshDecisionPrices = useCallback(async (automatic = false) => {
    const live = stillShown(dataSource);
    refreshBusyRef.current = true;
    setPriceRefreshBusy(true);
    setError(null);
    try {
      const result = await write('refresh_decision_source_prices', {});
      if (!live()) return;
      await loadDecisions(false);
      const news = priceRefreshNews(result, automatic);
      setPriceOutage(news.outage);
      // Nothing came through: the next visit tries again.
      if (!news.outage) {
        const now = Date.now();
        setLastPriceRefreshAt(now);
        writeStored(pricesUpdatedAtKey, String(now));
      }
      if (news.failed) setError(news.failed);
    } catch (e) {
      if (live()) setError(errorText(e));
    } finally {
      refreshBusyRef.current = false;
      setPriceRefreshBusy(false);
    }
  }, [dataSource, write, loadDecisions]);

  // Each visit (and each switch while shown) loads; the first visit of a local day also refreshes prices.
  useEffect(() => {
    if (!shown) return;
    const due = isPriceRefreshDue(lastAtRef.current, Date.now()) && !refreshBusyRef.current;
    let current = true;
    void loadDecisions(false).then(() => {
      if (current && due) void refreshDecisionPrices(true);
    });
    return () => {
      current = false;
    };
  }, [shown, dataSource, loadDecisions, refreshDecisionPrices]);

  const chooseDeleteTarget = useCallback((target: { id: number; label: string } | null) => {
    setDeleteError(null);
    setDeleteTarget(target);
  }, []);

  const sortBy = useCallback((next: LedgerSort) => setLedgerSort(next), []);

  const deleteDecision = useCallback(async () => {
    if (!deleteTarget) return;
    setDeleteBusy(true);
    setDeleteError(null);
    try {
      await write('delete_allocation_decision', { id: deleteTarget.id });
      await reloadList(read);
      setDeleteTarget(null);
    } catch (e) {
      setDeleteError(errorText(e));
    } finally {
      setDeleteBusy(false);
    }
  }, [read, write, deleteTarget, reloadList]);

  const dismiss = useCallback(
    async (proposal: AllocationProposal) => {
      try {
        await write('dismiss_proposal', { input: dismissInput(proposal) });
        setProposals((list) => list.filter((p) => p !== proposal));
        await reloadList(read);
      } catch (e) {
        setError(errorText(e));
      }
    },
    [read, write, reloadList],
  );

  const dismissAll = useCallback(async () => {
    if (!window.confirm(dismissAllQuestion(proposals.length))) return;
    setLoading(true);
    setError(null);
    try {
      await Promise.all(proposals.map((p) => write('dismiss_proposal', { input: dismissInput(p) })));
      setProposals([]);
      await reloadList(read);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, [read, write, proposals, reloadList]);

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
      if (id !== 0) {
        const decisionId = id;
        const valuation = await read('get_counterfactual', { decisionId }).then(
          (v): Valuation => v,
          (e: unknown): Valuation => ({ error: errorText(e) }),
        );
        setValuations((all) => ({ ...all, [decisionId]: valuation }));
      }
      setConfirmDraft(null);
      setInboxTab('decisions');
    } catch (e) {
      setConfirmError(errorText(e));
    } finally {
      setConfirmBusy(false);
    }
  }, [read, write, confirmDraft]);

  const fetchPrice = useCallback(
    async (decisionId: number, symbol: string) => {
      setFetchingSymbols((m) => ({ ...m, [symbol]: true }));
      try {
        await write('fetch_current_price', { symbol });
        const v = await read('get_counterfactual', { decisionId });
        setValuations((all) => ({ ...all, [decisionId]: v }));
      } catch (e) {
        setValuations((all) => ({ ...all, [decisionId]: { ...all[decisionId], error: errorText(e) } }));
      } finally {
        setFetchingSymbols((m) => ({ ...m, [symbol]: false }));
      }
    },
    [read, write],
  );

  const restore = useCallback(
    async (id: number) => {
      try {
        await write('delete_allocation_decision', { id });
        await reloadList(read);
      } catch (e) {
        setError(errorText(e));
      }
    },
    [read, write, reloadList],
  );

  const toggleLineage = useCallback((id: number) => setLineageOpen((m) => ({ ...m, [id]: !m[id] })), []);

  return {
    decisions,
    proposals,
    valuations,
    loading,
    error,
    priceRefreshBusy,
    priceOutage,
    lastPriceRefreshAt,
    ledgerSort,
    deleteTarget,
    deleteBusy,
    deleteError,
    inboxTab,
    confirmDraft,
    confirmBusy,
    confirmError,
    lineageOpen,
    fetchingSymbols,
    loadDecisions,
    refreshDecisionPrices,
    sortBy,
    setDeleteTarget: chooseDeleteTarget,
    deleteDecision,
    dismiss,
    dismissAll,
    openConfirm,
    setConfirmDraft,
    saveConfirm,
    fetchPrice,
    restore,
    toggleLineage,
    setInboxTab,
  };
}

export type DecisionsState = ReturnType<typeof useDecisions>;
