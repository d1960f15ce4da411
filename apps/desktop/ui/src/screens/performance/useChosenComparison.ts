import { useEffect, useMemo, useRef, useState } from 'react';
import { useHostQuery } from '../../app/hostHooks';
import type { DataSource, SnapshotSummary } from '../../records';
import { compareSnapshotHoldings } from './compare';

/**
 * A snapshot the user chose, compared with the newest one; also after each
 * reload whose history still holds it. The last comparison stays shown while
 * the next one is on its way; none once the choice is dropped.
 */
export function useChosenComparison(dataSource: DataSource, history: readonly SnapshotSummary[], enabled: boolean) {
  const [chosenSnapshot, setChosenSnapshot] = useState<number | null>(null);

  // A change of source clears what belongs to one database.
  useEffect(() => setChosenSnapshot(null), [dataSource]);

  const chosen = chosenSnapshot === null ? undefined : history.find((s) => s.snapshot_id === chosenSnapshot);
  const newest = history[0];
  const comparing = enabled && !!chosen && !!newest && history.length >= 2;
  const chosenOlder = useHostQuery(dataSource, 'get_snapshot_holdings', { snapshotId: chosen?.snapshot_id ?? 0 }, comparing);
  const chosenNewer = useHostQuery(dataSource, 'get_snapshot_holdings', { snapshotId: newest?.snapshot_id ?? 0 }, comparing);
  const chosenChanges = useHostQuery(
    dataSource,
    'get_portfolio_changes_by_id',
    { oldSnapshotId: chosen?.snapshot_id ?? 0, newSnapshotId: newest?.snapshot_id ?? 0 },
    comparing,
  );
  const chosenFailure = [chosenOlder, chosenNewer, chosenChanges].find((q) => q.status === 'error')?.error;
  useEffect(() => {
    if (chosenFailure) console.error('Failed to recalculate performance on dropdown change:', chosenFailure);
  }, [chosenFailure]);
  const chosenPair = useMemo(() => {
    if (!comparing || !chosenOlder.isSuccess || !chosenNewer.isSuccess || !chosenChanges.isSuccess || !newest) return null;
    const lists = compareSnapshotHoldings(chosenOlder.data?.holdings ?? [], chosenNewer.data?.holdings ?? [], newest.snapshot_date);
    return { comparison: chosenChanges.data, lists };
  }, [comparing, chosenOlder.isSuccess, chosenOlder.data, chosenNewer.isSuccess, chosenNewer.data, chosenChanges.isSuccess, chosenChanges.data, newest]);
  const lastChosenRef = useRef<typeof chosenPair>(null);
  if (chosenSnapshot === null) lastChosenRef.current = null;
  else if (chosenPair) lastChosenRef.current = chosenPair;
  const shownPair = chosenSnapshot === null ? null : lastChosenRef.current;
  return { chosenSnapshot, setChosenSnapshot, shownPair };
}
