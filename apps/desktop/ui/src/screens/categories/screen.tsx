import { useMemo } from 'react';
import { categoryBreakdown } from '../../categories/groupings';
import { useCategories } from '../../categories/useCategories';
import { holdingsContext, type Session } from '../session';
import { CategoriesScreen } from './CategoriesScreen';

/** The categories' reads and writes, which Structure's classification view draws too. */
export function useCategoriesScreen(session: Session) {
  const { listed, lists } = session;
  const categories = useCategories({
    ...holdingsContext(session),
    explicitCategories: lists.categoryList,
    cashLikeHoldings: lists.cashLikeHoldings,
  });
  const breakdown = useMemo(() => categoryBreakdown(listed.holdings, listed.pending), [listed.holdings, listed.pending]);
  return { categories, breakdown };
}

export type CategoriesState = ReturnType<typeof useCategoriesScreen>;

export function renderCategories(state: CategoriesState) {
  return <CategoriesScreen capital={state.categories.capital} breakdown={state.breakdown} />;
}
