import { useCallback, useState } from 'react';
import { hasBridge } from '../bridge';
import { beginLoad, type SessionRef } from './sourceSession';

// The category names and the cash-like marks of the selected database; a
// failed load leaves an empty list.
export function useReferenceLists(session: SessionRef) {
  const [categoryList, setCategoryList] = useState<string[]>([]);
  const [cashLikeInclusions, setCashLikeInclusions] = useState<string[]>([]);

  const loadLists = useCallback(() => {
    if (!hasBridge()) return;
    const { call, live } = beginLoad(session);
    const fill = (load: Promise<unknown>, set: (list: string[]) => void) =>
      load.then(
        (answer) => live() && set(Array.isArray(answer) ? (answer as string[]) : []),
        () => live() && set([]),
      );
    void fill(call('list_cashlike_inclusions', {}), setCashLikeInclusions);
    void fill(call('list_categories', {}), setCategoryList);
  }, [session]);

  const resetLists = useCallback(() => {
    setCategoryList([]);
    setCashLikeInclusions([]);
  }, []);

  return { categoryList, setCategoryList, cashLikeInclusions, setCashLikeInclusions, loadLists, resetLists };
}
