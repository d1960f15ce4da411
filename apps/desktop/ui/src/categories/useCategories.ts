import { useCallback, useEffect, useMemo, useState } from 'react';
import type { StructureContext } from '../app/structureContext';
import type { CashLikeHolding } from '../records';
import { customTypesFrom, mergeCustomTypes } from './categoryText';
import { categoryTree, mainCategoriesOf, splitCapital, uncategorizedHoldings, cashLikeTest } from './groupings';
import { useCategoryActions } from './useCategoryActions';

interface Inputs extends StructureContext {
  explicitCategories: string[];
  cashLikeHoldings: readonly CashLikeHolding[];
}

type Flags = Record<string, boolean>;

/** The categories view of the Structure screen: its groupings, state and actions, held by the root so that they survive tab changes. */
export function useCategories(inputs: Inputs) {
  const { holdings, explicitCategories } = inputs;
  const [customInvestmentTypes, setCustomInvestmentTypes] = useState<Record<string, string[]>>({});
  const [expandedCategories, setExpandedCategories] = useState<Flags>({});
  const [allCategoriesExpanded, setAllCategoriesExpanded] = useState(false);

  const isCashLike = useMemo(() => cashLikeTest(inputs.cashLikeHoldings), [inputs.cashLikeHoldings]);
  const capital = useMemo(() => splitCapital(holdings, isCashLike, inputs.pending), [holdings, isCashLike, inputs.pending]);
  const mainCategories = useMemo(() => mainCategoriesOf(holdings, explicitCategories), [holdings, explicitCategories]);
  const tree = useMemo(
    () => categoryTree(holdings, mainCategories, explicitCategories, customInvestmentTypes),
    [holdings, mainCategories, explicitCategories, customInvestmentTypes],
  );
  const uncategorized = useMemo(() => uncategorizedHoldings(holdings), [holdings]);
  const portfolioTotal = capital.inMarketTotal + capital.ballastTotal;

  useEffect(() => {
    if (holdings.length === 0) return;
    const found = customTypesFrom(holdings.map((h) => h.category));
    if (Object.keys(found).length > 0) setCustomInvestmentTypes((known) => mergeCustomTypes(known, found));
  }, [holdings]);

  const expandCategory = useCallback((category: string) => setExpandedCategories((e) => ({ ...e, [category]: true })), []);
  const categoryActions = useCategoryActions(inputs, {
    setCustomInvestmentTypes,
    mainCategories,
    tree,
    expandCategory,
  });

  const toggleAllCategories = useCallback(() => {
    const next = !allCategoriesExpanded;
    setAllCategoriesExpanded(next);
    setExpandedCategories(Object.fromEntries([...tree.keys()].map((k) => [k, next])));
  }, [allCategoriesExpanded, tree]);

  return {
    categoryActions,
    capital,
    portfolioTotal,
    mainCategories,
    tree,
    uncategorized,
    customInvestmentTypes,
    expandedCategories,
    setExpandedCategories,
    allCategoriesExpanded,
    toggleAllCategories,
  };
}

export type CategoriesState = ReturnType<typeof useCategories>;
