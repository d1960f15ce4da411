import type { DataSource } from '../records';
import { useHostQuery } from './hostHooks';

const noNames: string[] = [];

// The category names and the cash-like marks of the selected database; a
// failed load leaves an empty list.
export function useReferenceLists(source: DataSource) {
  const categories = useHostQuery(source, 'list_categories', {});
  const cashLike = useHostQuery(source, 'list_cashlike_inclusions', {});
  const list = (query: typeof categories) => (query.status === 'success' && Array.isArray(query.data) ? query.data : noNames);
  return { categoryList: list(categories), cashLikeInclusions: list(cashLike) };
}
