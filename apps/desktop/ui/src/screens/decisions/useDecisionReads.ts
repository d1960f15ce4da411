import { useCallback, useRef, useState } from 'react';
import type { HostRead } from '../../app/hostHooks';
import type { AllocationDecision, AllocationProposal, Valuation, Valuations } from '../../decisionRecords';
import { CommandFailure } from '../../errors';
import type { DataSource } from '../../records';

export const asList = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** A decision's valuation, or the reason it has none. */
export const valuationOf = (read: HostRead, decisionId: number): Promise<Valuation> =>
  read('get_counterfactual', { decisionId }).then(
    (v): Valuation => v,
    (e: unknown): Valuation => ({ failure: CommandFailure.of(e) }),
  );

// What Decisions shows: the stored decisions and their valuations, read from
// what the page keeps, and the last scan's proposals, held here because they
// are the user's list to work through.
export function useDecisionReads(dataSource: DataSource, read: HostRead) {
  const [decisions, setDecisions] = useState<AllocationDecision[]>([]);
  const [proposals, setProposals] = useState<AllocationProposal[]>([]);
  const [valuations, setValuations] = useState<Valuations>({});
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<CommandFailure | null>(null);

  // The source shown now: an answer for another one is not applied.
  const sourceRef = useRef(dataSource);
  sourceRef.current = dataSource;
  const stillShown = useCallback((source: DataSource) => () => sourceRef.current === source, []);

  const reloadList = useCallback(async () => {
    const list = await read('list_allocation_decisions', { status: null });
    if (Array.isArray(list)) setDecisions(list);
  }, [read]);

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
        const confirmed = loaded.filter((d) => d.status === 'confirmed');
        // Every confirmed decision's valuation comes in one read.
        const valued = confirmed.length === 0 ? Promise.resolve([]) : read('get_counterfactuals', {});
        const entries = await valued.then(
          (all): Array<[number, Valuation]> => all.map((v) => [v.decision_id, v]),
          (e: unknown): Array<[number, Valuation]> => confirmed.map((d) => [d.id, { failure: CommandFailure.of(e) }]),
        );
        if (live()) setValuations(Object.fromEntries(entries));
      } catch (e) {
        if (live()) setError(CommandFailure.of(e));
      } finally {
        setLoading(false);
      }
    },
    [dataSource, read, stillShown],
  );

  const setValuation = useCallback(
    (decisionId: number, valuation: Valuation) => setValuations((all) => ({ ...all, [decisionId]: valuation })),
    [],
  );

  return {
    decisions,
    setDecisions,
    proposals,
    setProposals,
    valuations,
    setValuations,
    setValuation,
    loading,
    setLoading,
    error,
    setError,
    stillShown,
    reloadList,
    loadDecisions,
  };
}

export type DecisionReads = ReturnType<typeof useDecisionReads>;
