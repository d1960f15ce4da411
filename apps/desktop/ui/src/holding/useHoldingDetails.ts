import { useCallback, useEffect, useRef, useState } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { hasBridge } from '../bridge';
import type { AggregatedTransaction, PricePoint, TransactionRow } from '../records';
import { transactionWindow } from './priceHistory';

type Cache<T> = Record<string, T[]>;

// Per-symbol answers for the open holding, each asked for once until the caches are emptied.
export function useHoldingDetails(session: SessionRef, expandedHolding: string | null) {
  const [priceHistoryCache, setPriceHistoryCache] = useState<Cache<PricePoint>>({});
  const [markerTransactionsCache, setMarkerTransactionsCache] = useState<Cache<AggregatedTransaction>>({});
  const [transactionHistoryCache, setTransactionHistoryCache] = useState<Cache<TransactionRow>>({});
  const [priceHistoryLoading, setPriceHistoryLoading] = useState(false);
  const [transactionsLoading, setTransactionsLoading] = useState<Record<string, boolean>>({});
  const [openTransactionHistory, setOpenTransactionHistory] = useState<string | null>(null);
  // Requests in flight, so that a second render does not ask again before the answer lands.
  const asked = useRef(new Set<string>());

  const clearCaches = useCallback(() => {
    asked.current.clear();
    setPriceHistoryCache({});
    setMarkerTransactionsCache({});
    setTransactionHistoryCache({});
  }, []);

  const resetForSource = useCallback(() => {
    clearCaches();
    setOpenTransactionHistory(null);
  }, [clearCaches]);

  useEffect(() => {
    const symbol = expandedHolding;
    if (symbol === null || !hasBridge()) return;
    const { call, live } = beginLoad(session);
    if (!(symbol in priceHistoryCache) && !asked.current.has(`price:${symbol}`)) {
      asked.current.add(`price:${symbol}`);
      setPriceHistoryLoading(true);
      call('get_symbol_price_history', { symbol, days: null })
        .then(
          (points) => live() && setPriceHistoryCache((c) => ({ ...c, [symbol]: Array.isArray(points) ? points : [] })),
          (error: unknown) => console.error('Failed to load price history:', error),
        )
        .finally(() => {
          asked.current.delete(`price:${symbol}`);
          setPriceHistoryLoading(false);
        });
    }
    if (!(symbol in markerTransactionsCache) && !asked.current.has(`markers:${symbol}`)) {
      asked.current.add(`markers:${symbol}`);
      call('get_aggregated_transactions_for_symbol', { symbol, startDate: null, endDate: null })
        .then(
          (rows) => (Array.isArray(rows) ? rows : []),
          (error: unknown) => {
            console.error(`[TransactionFetch] ERROR fetching transactions for ${symbol}:`, error);
            return [];
          },
        )
        .then((rows) => live() && setMarkerTransactionsCache((c) => ({ ...c, [symbol]: rows })))
        .finally(() => asked.current.delete(`markers:${symbol}`));
    }
  }, [session, expandedHolding, priceHistoryCache, markerTransactionsCache]);

  useEffect(() => {
    const symbol = expandedHolding;
    if (symbol === null || symbol !== openTransactionHistory || !hasBridge()) return;
    if (symbol in transactionHistoryCache || asked.current.has(`txns:${symbol}`)) return;
    const { call, live } = beginLoad(session);
    asked.current.add(`txns:${symbol}`);
    setTransactionsLoading((m) => ({ ...m, [symbol]: true }));
    call('get_transactions_for_symbol', { symbol, ...transactionWindow(new Date()) })
      .then(
        (rows) => (Array.isArray(rows) ? rows : []),
        (error: unknown) => {
          console.error(`[DetailTransactionFetch] Failed to fetch transaction details for ${symbol}:`, error);
          return [];
        },
      )
      .then((rows) => live() && setTransactionHistoryCache((c) => ({ ...c, [symbol]: rows })))
      .finally(() => {
        asked.current.delete(`txns:${symbol}`);
        setTransactionsLoading((m) => ({ ...m, [symbol]: false }));
      });
  }, [session, expandedHolding, openTransactionHistory, transactionHistoryCache]);

  const toggleTransactionHistory = useCallback(
    (symbol: string) => setOpenTransactionHistory((open) => (open === symbol ? null : symbol)),
    [],
  );

  return {
    priceHistoryCache,
    markerTransactionsCache,
    transactionHistoryCache,
    priceHistoryLoading,
    transactionsLoading,
    openTransactionHistory,
    toggleTransactionHistory,
    clearCaches,
    resetForSource,
  };
}

export type HoldingDetails = ReturnType<typeof useHoldingDetails>;
