import { useCallback, useMemo } from 'react';
import type { StructureContext } from '../app/structureContext';
import { symbolsLabel } from '../format';
import { droppedCategoryText } from './categoryText';
import type { CategoryWrite } from './useCategoryWrite';

export interface DropTargets {
  mainCategories: ReadonlySet<string>;
  expandCategory: (category: string) => void;
}

/** Symbols dropped on the classification view: on the uncategorized zone, a category row or a type zone. */
export function useCategoryDrops({ holdings, showMessage }: StructureContext, { write, writeUser, failed }: CategoryWrite, targets: DropTargets) {
  const { mainCategories, expandCategory } = targets;

  /** Drop on the uncategorized zone: one update per symbol; the first failure ends the loop. */
  const dropUncategorize = useCallback(
    async (symbols: readonly string[]) => {
      for (const symbol of symbols) {
        try {
          await write('update_symbol_category', { symbol, newCategory: '' });
        } catch (error) {
          failed('uncategorize failed', error, '✗ Failed to uncategorize:');
          return;
        }
      }
      showMessage(`✓ Uncategorized ${symbolsLabel(symbols)}`, 2000);
    },
    [write, showMessage, failed],
  );

  /** Drop on a category row (type null) or a type zone. */
  const dropOnCategory = useCallback(
    async (symbols: readonly string[], category: string, type: string | null) => {
      if (symbols.length === 0 || category === '') return;
      showMessage(`Moving ${symbolsLabel(symbols)}...`);
      const current = new Map(holdings.map((h) => [h.symbol, h.category ?? '']));
      try {
        for (const symbol of symbols) {
          const text = droppedCategoryText(current.get(symbol) ?? '', mainCategories, category, type);
          await writeUser('update_symbol_category', { symbol, newCategory: text });
        }
      } catch (error) {
        failed('update_symbol_category failed', error, '✗ Failed to update category:');
        return;
      }
      showMessage(`✓ Moved ${symbolsLabel(symbols)} to ${type ?? category}`, 2000);
      expandCategory(category);
    },
    [holdings, mainCategories, showMessage, writeUser, failed, expandCategory],
  );

  return useMemo(() => ({ dropUncategorize, dropOnCategory }), [dropUncategorize, dropOnCategory]);
}
