import type { PortfolioSymbolRow, SnapshotSummary, SnapshotsSummary } from '../records';
import { num } from './range';

export interface CurrentTotals {
  total: number;
  inMarket: number;
  ballast: number;
}

// Texts of the category that mark a reserve, the same as the snapshots are
// split by, so that today's point classifies as every stored one does.
const ballastWords = ['money market', 'bond', 'treasury', 'treasuries', 'cash'];

export function isBallast(holding: Pick<PortfolioSymbolRow, 'category' | 'symbol'>, cashLike: ReadonlySet<string>): boolean {
  const category = holding.category?.toLowerCase();
  if (category != null && ballastWords.some((w) => category.includes(w))) return true;
  return cashLike.has((holding.symbol ?? '').toUpperCase());
}

export function currentTotals(holdings: readonly PortfolioSymbolRow[], cashLikeInclusions: readonly string[]): CurrentTotals {
  const cashLike = new Set(cashLikeInclusions.map((s) => s.toUpperCase()));
  const totals: CurrentTotals = { total: 0, inMarket: 0, ballast: 0 };
  for (const h of holdings) {
    const value = num(h.totalValue);
    totals.total += value;
    if (isBallast(h, cashLike)) totals.ballast += value;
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
