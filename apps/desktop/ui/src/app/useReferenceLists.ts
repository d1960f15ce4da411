import type { CashLikeHolding, DataSource } from '../records';
import { useHostQuery } from './hostHooks';

const noNames: string[] = [];
const noHoldings: CashLikeHolding[] = [];

// A failed or unfinished load reads as an empty list.
function listOf<T>(query: { status: string; data?: T[] }, none: T[]): T[] {
  return query.status === 'success' && Array.isArray(query.data) ? query.data : none;
}

// The category names and the cash-like holdings of the selected database,
// asked for once `wanted`.
export function useReferenceLists(source: DataSource, wanted: boolean) {
  const categories = useHostQuery(source, 'list_categories', {}, wanted);
  const cashLike = useHostQuery(source, 'list_cashlike_holdings', {}, wanted);
  return { categoryList: listOf(categories, noNames), cashLikeHoldings: listOf(cashLike, noHoldings) };
}
