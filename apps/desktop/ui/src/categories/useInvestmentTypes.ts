import { useCallback, useMemo, useState } from 'react';
import type { StructureContext } from '../app/structureContext';
import { isInType, typeSeparator } from './categoryText';
import type { CategoryTree } from './groupings';
import type { CategoryWrite } from './useCategoryWrite';

export interface InvestmentTypeStore {
  setCustomInvestmentTypes: (update: (types: Record<string, string[]>) => Record<string, string[]>) => void;
  tree: CategoryTree;
}

const closedPrompt = { isOpen: false, category: '' };

/**
 * The investment types inside a category: a type added or removed is the
 * page's own until a symbol carries it; a rename rewrites each symbol's category.
 */
export function useInvestmentTypes({ holdings, showMessage }: StructureContext, { writeUser, demoGate, failed }: CategoryWrite, store: InvestmentTypeStore) {
  const { setCustomInvestmentTypes, tree } = store;
  const [typePrompt, setTypePrompt] = useState<{ isOpen: boolean; category: string }>(closedPrompt);

  const editInvestmentType = useCallback(
    async (category: string, oldType: string, newType: string) => {
      if (demoGate()) return;
      const moving = holdings.filter((h) => h.category != null && h.category.trim() !== '' && isInType(h.category, category, oldType));
      if (moving.length === 0) {
        showMessage(`Nothing was renamed: no symbol has investment type '${oldType}'.`, 4000);
        return;
      }
      showMessage(`Renaming investment type '${oldType}' to '${newType}'...`);
      try {
        await Promise.all(
          moving.map((h) => writeUser('update_symbol_category', { symbol: h.symbol, newCategory: newType + typeSeparator + category })),
        );
        showMessage(`✓ Renamed investment type '${oldType}' to '${newType}'`, 2000);
      } catch (error) {
        failed('rename investment type failed', error, '✗ Failed to rename investment type:');
      }
    },
    [demoGate, holdings, showMessage, writeUser, failed],
  );

  const removeInvestmentType = useCallback(
    (category: string, type: string) => {
      if ((tree.get(category)?.types.get(type)?.symbols.length ?? 0) > 0) {
        showMessage(`Cannot remove '${type}' - it still has symbols. Move them to another type first.`, 3000);
        return;
      }
      setCustomInvestmentTypes((types) => ({ ...types, [category]: (types[category] ?? []).filter((t) => t !== type) }));
      showMessage(`Removed investment type '${type}' from '${category}'.`, 3000);
    },
    [tree, setCustomInvestmentTypes, showMessage],
  );

  const addInvestmentType = useCallback((category: string) => setTypePrompt({ isOpen: true, category }), []);

  const submitInvestmentType = useCallback(
    (type: string) => {
      const { category } = typePrompt;
      setTypePrompt(closedPrompt);
      setCustomInvestmentTypes((types) => ({ ...types, [category]: [...(types[category] ?? []), type] }));
      showMessage(`Added new investment type '${type}' to '${category}'. Drag symbols to this category to populate it.`, 3000);
    },
    [typePrompt, setCustomInvestmentTypes, showMessage],
  );

  return useMemo(
    () => ({
      typePrompt,
      closeTypePrompt: () => setTypePrompt(closedPrompt),
      editInvestmentType,
      removeInvestmentType,
      addInvestmentType,
      submitInvestmentType,
    }),
    [typePrompt, editInvestmentType, removeInvestmentType, addInvestmentType, submitInvestmentType],
  );
}
