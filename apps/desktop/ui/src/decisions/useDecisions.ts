import { useCallback, useEffect, useRef, useState } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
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
import { confirmInput, dismissAllQuestion, dismissInput, openDraft, type ConfirmDraft } from './proposals';

export type InboxTab = 'proposed' | 'decisions' | 'dismissed';

/** A draft whose decision is already stored only retries the reload, never a second save. */
export type Draft = ConfirmDraft & { savedId?: number };

const asList = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

// The state that the ledger and the proposal inbox share, and every action of the two.
export function useDecisions(session: SessionRef, dataSource: DataSource, shown: boolean) {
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

  const reloadList = useCallback(async (call: ReturnType<typeof beginLoad>['call']) => {
    const list = await call('list_allocation_decisions', { status: null });
    if (Array.isArray(list)) setDecisions(list);
  }, []);

  const loadDecisions = useCallback(
    async (rescan = false) => {
      const { call, live } = beginLoad(session);
      setLoading(true);
      setError(null);
      try {
        const [list, proposed] = await Promise.all([
          call('list_allocation_decisions', { status: null }),
          rescan ? call('propose_allocation_decisions', { accountId: null, lookbackDays: 365 }) : Promise.resolve(null),
        ]);
        if (!live()) return;
        if (rescan) setProposals(asList<AllocationProposal>(proposed));
        const loaded = asList<AllocationDecision>(list);
        setDecisions(loaded);
        const entries = await Promise.all(
          loaded
            .filter((d) => d.status === 'confirmed')
            .map((d) =>
              call('get_counterfactual', { decisionId: d.id }).then(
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
    [session],
  );

  const refreshDecisionPrices = useCallback(async (automatic = false) => {
    const { call, live } = beginLoad(session);
    refreshBusyRef.current = true;
    setPriceRefreshBusy(true);
    setError(null);
    try {
      const result = await call('refresh_decision_source_prices', {});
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
  }, [session, loadDecisions]);

  // Each visit (and each switch while shown) loads; the first visit of a local day also refreshes prices.
  useEffect(() => {
    if (!shown) return;
    const due = isPriceRefreshDue(lastAtRef.current, Date.now()) && !refreshBusyRef.current;
    const { live } = beginLoad(session);
    let current = true;
    void loadDecisions(false).then(() => {
      if (current && live() && due) void refreshDecisionPrices(true);
    });
    return () => {
      current = false;
    };
  }, [shown, dataSource, session, loadDecisions, refreshDecisionPrices]);

  const chooseDeleteTarget = useCallback((target: { id: number; label: string } | null) => {
    setDeleteError(null);
    setDeleteTarget(target);
  }, []);

  const sortBy = useCallback((next: LedgerSort) => setLedgerSort(next), []);

  const deleteDecision = useCallback(async () => {
    if (!deleteTarget) return;
    const { call } = beginLoad(session);
    setDeleteBusy(true);
    setDeleteError(null);
    try {
      await call('delete_allocation_decision', { id: deleteTarget.id });
      await reloadList(call);
      setDeleteTarget(null);
    } catch (e) {
      setDeleteError(errorText(e));
    } finally {
      setDeleteBusy(false);
    }
  }, [session, deleteTarget, reloadList]);

  const dismiss = useCallback(
    async (proposal: AllocationProposal) => {
      const { call } = beginLoad(session);
      try {
        await call('dismiss_proposal', { input: dismissInput(proposal) });
        setProposals((list) => list.filter((p) => p !== proposal));
        await reloadList(call);
      } catch (e) {
        setError(errorText(e));
      }
    },
    [session, reloadList],
  );

  const dismissAll = useCallback(async () => {
    if (!window.confirm(dismissAllQuestion(proposals.length))) return;
    const { call } = beginLoad(session);
    setLoading(true);
    setError(null);
    try {
      await Promise.all(proposals.map((p) => call('dismiss_proposal', { input: dismissInput(p) })));
      setProposals([]);
      await reloadList(call);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, [session, proposals, reloadList]);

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
    const { call } = beginLoad(session);
    setConfirmBusy(true);
    setConfirmError(null);
    try {
      let id = draft.savedId;
      if (id === undefined) {
        id = await call('confirm_allocation_decision', { input: confirmInput(draft) });
        const savedId = id;
        setConfirmDraft((d) => (d === draft ? { ...draft, savedId } : d));
        setProposals((list) => list.filter((p) => p !== draft.proposal));
      }
      const list = await call('list_allocation_decisions', { status: null });
      setDecisions(asList<AllocationDecision>(list));
      if (id !== 0) {
        const decisionId = id;
        const valuation = await call('get_counterfactual', { decisionId }).then(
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
  }, [session, confirmDraft]);

  const fetchPrice = useCallback(
    async (decisionId: number, symbol: string) => {
      const { call } = beginLoad(session);
      setFetchingSymbols((m) => ({ ...m, [symbol]: true }));
      try {
        await call('fetch_current_price', { symbol });
        const v = await call('get_counterfactual', { decisionId });
        setValuations((all) => ({ ...all, [decisionId]: v }));
      } catch (e) {
        setValuations((all) => ({ ...all, [decisionId]: { ...all[decisionId], error: errorText(e) } }));
      } finally {
        setFetchingSymbols((m) => ({ ...m, [symbol]: false }));
      }
    },
    [session],
  );

  const restore = useCallback(
    async (id: number) => {
      const { call } = beginLoad(session);
      try {
        await call('delete_allocation_decision', { id });
        await reloadList(call);
      } catch (e) {
        setError(errorText(e));
      }
    },
    [session, reloadList],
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
