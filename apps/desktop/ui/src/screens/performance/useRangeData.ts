import { useEffect, useMemo } from 'react';
import { useHostQuery } from '../../app/hostHooks';
import type { DataSource } from '../../records';
import { compareSnapshotHoldings } from './compare';
import { rangeDays, utcDateText, type PerformanceRange } from './range';
import { currentTotals, withTodayEntry } from './totals';

/**
 * The range's figures once every answer they need is in: the history with
 * today's entry, and with two snapshots or more the range's comparison, its
 * first and last snapshots' holdings and the Dietz result; null while one is
 * still on its way. A failed read empties the screen, but for the Dietz
 * result, which is then only missing.
 */
export function useRangeData(source: DataSource, range: PerformanceRange, enabled: boolean) {
  const days = rangeDays(range);
  const stored = useHostQuery(source, 'get_portfolio_history', { days }, enabled);
  const summary = useHostQuery(source, 'get_snapshots_summary', {}, enabled);
  const current = useHostQuery(source, 'get_portfolio_data', {}, enabled);
  const ballast = useHostQuery(source, 'list_cashlike_holdings', {}, enabled);
  const today = utcDateText(new Date());
  const history = useMemo(() => {
    if (!stored.isSuccess || !summary.isSuccess || !current.isSuccess || !ballast.isSuccess) return null;
    const totals = currentTotals(Array.isArray(current.data) ? current.data : [], Array.isArray(ballast.data) ? ballast.data.map((h) => h.symbol) : []);
    return withTodayEntry(Array.isArray(stored.data) ? stored.data : [], summary.data, totals, today);
  }, [stored.isSuccess, stored.data, summary.isSuccess, summary.data, current.isSuccess, current.data, ballast.isSuccess, ballast.data, today]);
  const oldest = history && history.length >= 2 ? history[history.length - 1] : undefined;
  const newest = history && history.length >= 2 ? history[0] : undefined;
  const pair = enabled && !!oldest && !!newest;
  const changes = useHostQuery(source, 'get_portfolio_changes', { days }, pair);
  const older = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: oldest?.snapshot_id ?? 0 }, pair);
  const newer = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: newest?.snapshot_id ?? 0 }, pair);
  const dietz = useHostQuery(source, 'get_modified_dietz', { days }, pair);
  const reads = pair ? [stored, summary, current, ballast, changes, older, newer] : [stored, summary, current, ballast];
  const failed = reads.find((q) => q.status === 'error');
  const fetching = [...reads, dietz].some((q) => q.fetchStatus === 'fetching');
  useEffect(() => {
    if (failed) console.error('loadPerformanceData failed', failed.error);
  }, [failed]);
  useEffect(() => {
    if (dietz.error) console.error('Dietz not available:', dietz.error);
  }, [dietz.error]);

  const pairData = useMemo(() => {
    if (!pair || !changes.isSuccess || !older.isSuccess || !newer.isSuccess || !newest) return null;
    const lists = compareSnapshotHoldings(older.data?.holdings ?? [], newer.data?.holdings ?? [], newest.snapshot_date);
    return { comparison: changes.data, lists };
  }, [pair, changes.isSuccess, changes.data, older.isSuccess, older.data, newer.isSuccess, newer.data, newest]);

  const complete = !!history && (!pair || !!pairData);
  return {
    failed: !!failed,
    fetching,
    complete,
    history,
    summary: summary.data ?? null,
    pairData,
    dietz: dietz.status === 'success' ? dietz.data : null,
    dietzSettled: !pair || dietz.status !== 'pending',
  };
}

export type RangeData = ReturnType<typeof useRangeData>;
