import type { PortfolioSymbolRow, SnapshotSummary, SnapshotsSummary } from '../../records';
import { num } from './range';

export interface CurrentTotals {
  total: number;
  inMarket: number;
  ballast: number;
}

/**
 * Today's totals of the holdings; those the back end names as ballast (by the
 * rule it splits every snapshot by) go to ballast, the rest to in-market.
 */
export function currentTotals(holdings: readonly PortfolioSymbolRow[], ballastSymbols: readonly string[]): CurrentTotals {
  const ballast = new Set(ballastSymbols);
  const totals: CurrentTotals = { total: 0, inMarket: 0, ballast: 0 };
  for (const h of holdings) {
    const value = num(h.totalValue);
    totals.total += value;
    if (ballast.has(h.symbol)) totals.ballast += value;
    else totals.inMarket += value;
  }
  return totals;
}

/**
 * A snapshot taken today is shown with the current holdings' totals, so the
 * newest point follows edits made since the import; only the list changes.
 */
export function withTodayEntry(
  history: readonly SnapshotSummary[],
  summary: SnapshotsSummary | null,
  totals: CurrentTotals,
  today: string,
): SnapshotSummary[] {
  const [newest, ...rest] = history;
  if (!newest || !summary?.to_date || newest.snapshot_date !== today) return [...history];
  return [{ ...newest, total_value: totals.total, in_market_value: totals.inMarket, ballast_value: totals.ballast }, ...rest];
}
