import { useCallback, useState } from 'react';
import { hasBridge } from '../bridge';
import {
  comparedSnapshots,
  portfolioDeltaFrom,
  snapshotDeltasFrom,
  type PortfolioDelta,
  type SnapshotDeltas,
} from '../portfolio';
import type { PortfolioSymbolRow } from '../records';
import { beginLoad, type SessionRef } from './sourceSession';

export function usePortfolioData(session: SessionRef) {
  const [holdings, setHoldings] = useState<PortfolioSymbolRow[]>([]);
  const [portfolioStatus, setPortfolioStatus] = useState('');
  const [portfolioDelta, setPortfolioDelta] = useState<PortfolioDelta | null>(null);
  const [snapshotDeltas, setSnapshotDeltas] = useState<SnapshotDeltas>({});

  const loadPortfolio = useCallback(async () => {
    if (!hasBridge()) return;
    const { call, live } = beginLoad(session);
    setPortfolioStatus('Loading portfolio…');
    try {
      const answer: unknown = await call('get_portfolio_data', {});
      if (!live()) return;
      if (Array.isArray(answer)) {
        setHoldings(answer as PortfolioSymbolRow[]);
        setPortfolioStatus(`Loaded ${answer.length} symbols from SQLite`);
      } else {
        setHoldings([]);
        setPortfolioStatus('No portfolio data available.');
      }
    } catch (error) {
      console.error('get_portfolio_data failed', error);
      if (!live()) return;
      setHoldings([]);
      setPortfolioStatus('Failed to load portfolio.');
    }
  }, [session]);

  const loadSnapshotDeltas = useCallback(async () => {
    if (!hasBridge()) return;
    const { call, live } = beginLoad(session);
    try {
      const history = await call('get_portfolio_history', { days: null });
      if (!live()) return;
      const compared = comparedSnapshots(history);
      if (!compared) {
        setSnapshotDeltas({});
        setPortfolioDelta(null);
        return;
      }
      setPortfolioDelta(portfolioDeltaFrom(compared));
      const [newest, previous] = compared;
      const [now, before] = await Promise.all([
        call('get_snapshot_holdings', { snapshotId: newest.snapshot_id }),
        call('get_snapshot_holdings', { snapshotId: previous.snapshot_id }),
      ]);
      if (!live()) return;
      setSnapshotDeltas(snapshotDeltasFrom(now.holdings, before.holdings, previous.snapshot_date));
    } catch (error) {
      console.error('loadSnapshotDeltas failed', error);
      if (live()) setSnapshotDeltas({});
    }
  }, [session]);

  const clearSnapshotDeltas = useCallback(() => setSnapshotDeltas({}), []);

  return {
    holdings,
    portfolioStatus,
    portfolioDelta,
    snapshotDeltas,
    loadPortfolio,
    loadSnapshotDeltas,
    clearSnapshotDeltas,
  };
}
