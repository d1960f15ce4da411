import { lineChartText } from '../../chartText';
import { countText, cssPixels, formatDollarsCents, formatUnits } from '../../format';
import type { AggregatedTransaction, PricePoint, TransactionRow } from '../../records';

// The price chart's trade markers and flag, and the transaction list of an open holding.

const isoDate = (d: Date): string => d.toISOString().slice(0, 10);

/** From the UTC date of 365 local calendar days ago to the UTC date of now. */
export function transactionWindow(now: Date): { startDate: string; endDate: string } {
  const start = new Date(now);
  start.setDate(start.getDate() - 365);
  return { startDate: isoDate(start), endDate: isoDate(now) };
}

export function transactionCountText(n: number): string {
  return `${countText(n, 'transaction')} in last 365 days`;
}

/** Newest order date first; rows of one date keep the order received. */
export function newestFirst(rows: readonly TransactionRow[]): TransactionRow[] {
  return [...rows].sort((a, b) => (a.order_date < b.order_date ? 1 : a.order_date > b.order_date ? -1 : 0));
}

export function markerKey(row: Pick<AggregatedTransaction, 'order_date' | 'action_type'>): string {
  return `${row.order_date}-${row.action_type}`;
}

export function sameMarker(a: AggregatedTransaction | null, b: AggregatedTransaction | null): boolean {
  return a !== null && b !== null && a.order_date === b.order_date && a.action_type === b.action_type;
}

export interface MarkerEntry {
  xPixel: number;
  yPixel: number;
  transaction: AggregatedTransaction;
}

/** The nearest marker closer than 15 px to the pointer, or none. */
export function nearestMarker(entries: Iterable<MarkerEntry>, x: number, y: number): MarkerEntry | null {
  let best: MarkerEntry | null = null;
  let bestDistance = 15;
  for (const e of entries) {
    const d = Math.hypot(e.xPixel - x, e.yPixel - y);
    if (d < bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  return best;
}

/** What a click does to the pinned marker. */
export function clickPin(pinned: AggregatedTransaction | null, hit: MarkerEntry | null): AggregatedTransaction | null {
  if (hit === null) return null;
  return sameMarker(pinned, hit.transaction) ? null : hit.transaction;
}

export interface FlagPlacement {
  x: number;
  y: number;
  flipped: boolean;
  hAnchor: 'center' | 'left' | 'right';
}

const flagHalfWidth = 100;
const flagMargin = 8;

/** The flag opens downward when it would not fit above the point, and inward at either edge. */
export function flagPlacement(entry: Pick<MarkerEntry, 'xPixel' | 'yPixel'>, chartTop: number, width: number): FlagPlacement {
  const { xPixel: x, yPixel: y } = entry;
  const flipped = y - 32 - flagMargin < chartTop;
  const hAnchor = x + flagHalfWidth > width - flagMargin ? 'right' : x - flagHalfWidth < flagMargin ? 'left' : 'center';
  return { x, y, flipped, hAnchor };
}

export function flagTransform(p: FlagPlacement): string {
  const dx = p.hAnchor === 'right' ? '-100%' : p.hAnchor === 'left' ? '0' : '-50%';
  const dy = p.flipped ? cssPixels(flagMargin) : `calc(-100% - ${cssPixels(flagMargin)})`;
  return `translate(${dx}, ${dy})`;
}

/** A transaction's quantity in the holding's table: three decimals. */
export function quantityText(quantity: number | null): string {
  return formatUnits(quantity ?? 0, 3);
}

export function flagText(row: AggregatedTransaction): string {
  return `${row.action_type} ${formatUnits(row.net_quantity ?? 0, 1)} @ ${formatDollarsCents(row.weighted_avg_price ?? 0, 'en-US')}`;
}

/** The price chart's text alternative: the symbol's price over time and its latest price. */
export function priceChartText(symbol: string, points: readonly PricePoint[]): string {
  return lineChartText(
    `${symbol} price`,
    points.map((p) => ({ date: p.snapshotDate, value: p.currentPrice })),
    (v) => formatDollarsCents(v),
  );
}
