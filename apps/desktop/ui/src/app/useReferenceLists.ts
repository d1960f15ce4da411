import type { DataSource } from '../records';
import { useHostQuery } from './hostHooks';

const noNames: string[] = [];

// The category names and the cash-like marks of the selected database, asked
// for once `wanted`; a failed load leaves an empty list.
export function useReferenceLists(source: DataSource, wanted: boolean) {
  const categories = useHostQuery(source, 'list_categories', {}, wanted);
  const cashLike = useHostQuery(source, 'list_cashlike_inclusions', {}, wanted);
  const list = (query: typeof categories) => (query.status === 'success' && Array.isArray(query.data) ? query.data : noNames);
  return { categoryList: list(categories), cashLikeInclusions: list(cashLike) };
}
