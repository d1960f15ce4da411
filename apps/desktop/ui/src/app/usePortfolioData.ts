import { useMemo } from 'react';
import { comparedSnapshots, portfolioDeltaFrom, snapshotDeltasFrom, type SnapshotDeltas } from '../portfolio';
import type { DataSource, PortfolioSymbolRow } from '../records';
import { useHostQuery } from './hostHooks';
import { formatCount } from '../format';

const noHoldings: PortfolioSymbolRow[] = [];
const noDeltas: SnapshotDeltas = {};

function portfolioStatusText(query: { fetchStatus: string; status: string; data?: unknown }, enabled: boolean): string {
  if (!enabled) return '';
  if (query.fetchStatus === 'fetching') return 'Loading portfolio…';
  if (query.status === 'error') return 'Failed to load portfolio.';
  if (Array.isArray(query.data)) return `Loaded ${formatCount(query.data.length)} symbols from SQLite`;
  return query.status === 'pending' ? 'Loading portfolio…' : 'No portfolio data available.';
}

/** The holdings of the selected database and their change since the snapshot before the newest. */
export function usePortfolioData(source: DataSource, bridge: boolean) {
  const holdingsQuery = useHostQuery(source, 'get_portfolio_data', {});
  const historyQuery = useHostQuery(source, 'get_portfolio_history', { days: null });
  const compared = useMemo(() => comparedSnapshots(historyQuery.data), [historyQuery.data]);
  const [newest, previous] = compared ?? [];
  const newer = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: newest?.snapshot_id ?? 0 }, !!newest);
  const older = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: previous?.snapshot_id ?? 0 }, !!previous);

  const holdings = holdingsQuery.status === 'error' || !Array.isArray(holdingsQuery.data) ? noHoldings : holdingsQuery.data;
  const portfolioDelta = useMemo(() => (compared ? portfolioDeltaFrom(compared) : null), [compared]);
  const snapshotDeltas = useMemo(() => {
    if (!compared || !newer.data || !older.data || !previous) return noDeltas;
    return snapshotDeltasFrom(newer.data.holdings, older.data.holdings, previous.snapshot_date);
  }, [compared, newer.data, older.data, previous]);

  return {
    holdings,
    portfolioStatus: portfolioStatusText(holdingsQuery, bridge),
    portfolioDelta,
    snapshotDeltas,
  };
}
