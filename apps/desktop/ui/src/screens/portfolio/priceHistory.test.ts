import { describe, expect, it } from 'vitest';
import type { AggregatedTransaction, TransactionRow } from '../../records';
import { clickPin, flagPlacement, nearestMarker, newestFirst, transactionCountText, transactionWindow } from './priceHistory';

const trade = (order_date: string, action_type = 'BUY'): AggregatedTransaction => ({
  order_date,
  symbol: 'VTI',
  action_type,
  net_quantity: 1,
  weighted_avg_price: 10,
  num_orders: 1,
});

describe('transaction list', () => {
  it.each([
    [0, '0 transactions in last 365 days'],
    [1, '1 transaction in last 365 days'],
    [5, '5 transactions in last 365 days'],
  ])('%s rows', (n, text) => {
    expect(transactionCountText(n)).toBe(text);
  });

  it('orders newest first and keeps same-day rows as received', () => {
    const rows = [
      { order_date: '2024-01-01', symbol: 'a' },
      { order_date: '2024-03-01', symbol: 'b' },
      { order_date: '2024-01-01', symbol: 'c' },
    ] as TransactionRow[];
    expect(newestFirst(rows).map((r) => r.symbol)).toEqual(['b', 'a', 'c']);
  });

  it('asks for the year up to today in UTC', () => {
    // Process time zone is Los Angeles: the local evening is the next UTC day.
    const w = transactionWindow(new Date('2024-05-02T05:00:00Z'));
    expect(w).toEqual({ startDate: '2023-05-03', endDate: '2024-05-02' });
  });
});

describe('markers and their flag', () => {
  const entries = [
    { xPixel: 100, yPixel: 100, transaction: trade('2024-01-01') },
    { xPixel: 100, yPixel: 120, transaction: trade('2024-01-01', 'SELL') },
  ];

  it('finds the nearest marker within 15 px', () => {
    expect(nearestMarker(entries, 101, 117)?.transaction.action_type).toBe('SELL');
    expect(nearestMarker(entries, 100, 140)).toBeNull();
  });

  it('pins, releases on a second click and on a click beside the markers', () => {
    const pinned = clickPin(null, entries[0]!);
    expect(pinned).toEqual(entries[0]!.transaction);
    expect(clickPin(pinned, entries[0]!)).toBeNull();
    expect(clickPin(pinned, entries[1]!)).toEqual(entries[1]!.transaction);
    expect(clickPin(pinned, null)).toBeNull();
  });

  it.each([
    [{ xPixel: 300, yPixel: 200 }, false, 'center'],
    [{ xPixel: 300, yPixel: 60 }, true, 'center'],
    [{ xPixel: 560, yPixel: 200 }, false, 'right'],
    [{ xPixel: 50, yPixel: 200 }, false, 'left'],
  ])('%o: flipped %s, anchored %s', (entry, flipped, hAnchor) => {
    expect(flagPlacement(entry, 30, 600)).toMatchObject({ flipped, hAnchor });
  });
});
