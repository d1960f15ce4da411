import { useCallback, useEffect, useState } from 'react';
import { useHostQuery } from '../../app/hostHooks';
import type { AggregatedTransaction, DataSource, PricePoint, TransactionRow } from '../../records';
import { transactionWindow } from './priceHistory';

type Cache<T> = Record<string, T[]>;

const asRows = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

// The open holding's price history, its trades for the chart's markers and,
// once opened, its transaction list; each kept once read.
export function useHoldingDetails(source: DataSource, expandedHolding: string | null) {
  const [openTransactionHistory, setOpenTransactionHistory] = useState<string | null>(null);
  const symbol = expandedHolding ?? '';
  const open = expandedHolding !== null;
  const prices = useHostQuery(source, 'get_symbol_price_history', { symbol, days: null }, open);
  const markers = useHostQuery(source, 'get_aggregated_transactions_for_symbol', { symbol, startDate: null, endDate: null }, open);
  const listOpen = open && expandedHolding === openTransactionHistory;
  const transactions = useHostQuery(source, 'get_transactions_for_symbol', { symbol, ...transactionWindow(new Date()) }, listOpen);

  useEffect(() => {
    if (prices.error) console.error('Failed to load price history:', prices.error);
  }, [prices.error]);
  useEffect(() => {
    if (markers.error) console.error(`[TransactionFetch] ERROR fetching transactions for ${symbol}:`, markers.error);
  }, [markers.error, symbol]);
  useEffect(() => {
    if (transactions.error) console.error(`[DetailTransactionFetch] Failed to fetch transaction details for ${symbol}:`, transactions.error);
  }, [transactions.error, symbol]);

  // A change of source closes the open list.
  useEffect(() => setOpenTransactionHistory(null), [source]);

  const only = <T,>(loaded: boolean, rows: unknown): Cache<T> => (open && loaded ? { [symbol]: asRows<T>(rows) } : {});
  const toggleTransactionHistory = useCallback(
    (name: string) => setOpenTransactionHistory((shown) => (shown === name ? null : name)),
    [],
  );

  return {
    priceHistoryCache: only<PricePoint>(prices.status === 'success', prices.data),
    markerTransactionsCache: only<AggregatedTransaction>(markers.status !== 'pending', markers.data),
    transactionHistoryCache: only<TransactionRow>(transactions.status !== 'pending', transactions.data),
    priceHistoryLoading: prices.fetchStatus === 'fetching',
    transactionsLoading: { [symbol]: transactions.fetchStatus === 'fetching' } as Record<string, boolean>,
    openTransactionHistory,
    toggleTransactionHistory,
  };
}

export type HoldingDetails = ReturnType<typeof useHoldingDetails>;
