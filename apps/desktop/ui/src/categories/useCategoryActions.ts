import { useCallback, useMemo, useState } from 'react';
import { useHostWrite, type HostWrite } from '../app/hostHooks';
import type { StructureContext } from '../app/structureContext';
import { classifyCommandError, CommandFailure } from '../errors';
import { symbolsLabel } from '../format';
import { droppedCategoryText, isInType, renameReached, typeSeparator } from './categoryText';
import type { CategoryTree } from './groupings';

interface CategoryStore {
  setCustomInvestmentTypes: (update: (types: Record<string, string[]>) => Record<string, string[]>) => void;
  mainCategories: ReadonlySet<string>;
  tree: CategoryTree;
  expandCategory: (category: string) => void;
}

/**
 * Category and investment-type editing; every command refuses the demo
 * source itself, and each write has what it changed asked again.
 */
export function useCategoryActions(ctx: StructureContext, store: CategoryStore) {
  const { dataSource, holdings, showActionDialog, showMessage, showFailure } = ctx;
  const { setCustomInvestmentTypes, mainCategories, tree, expandCategory } = store;
  const write = useHostWrite(dataSource);
  // Sent without a source, as ever: the host applies them to the user's database.
  const writeUser = useHostWrite(null);
  const [typePrompt, setTypePrompt] = useState<{ isOpen: boolean; category: string }>({ isOpen: false, category: '' });
  const [newCategoryPromptOpen, setNewCategoryPromptOpen] = useState(false);

  const demoGate = useCallback(() => {
    if (dataSource !== 'Demo') return false;
    showActionDialog('demo_readonly');
    return true;
  }, [dataSource, showActionDialog]);

  /** A failed write: the demo dialog for the demo refusal, else what failed and why. */
  const failed = useCallback(
    (logAs: string, error: unknown, lead: string) => {
      console.error(logAs, error);
      if (classifyCommandError(error)) {
        showMessage('');
        showActionDialog('demo_readonly');
      } else showFailure(lead, CommandFailure.of(error));
    },
    [showActionDialog, showMessage, showFailure],
  );

  const listCommand = useCallback(
    async (send: (call: HostWrite) => Promise<string[]>, success: string, lead: string) => {
      if (demoGate()) return;
      try {
        await send(write);
        showMessage(success, 3000);
      } catch (error) {
        failed('category list change failed', error, lead);
      }
    },
    [demoGate, write, showMessage, failed],
  );

  const editCategory = useCallback(
    async (oldName: string, newName: string) => {
      if (demoGate()) return;
      showMessage(`Renaming '${oldName}' to '${newName}'...`);
      // The holdings before the rename tell whether it reached any symbol.
      const categories = holdings.map((h) => h.category);
      try {
        const names = await write('rename_category', { oldCategory: oldName, newCategory: newName });
        const reached = renameReached(oldName, newName, names, categories);
        showMessage(reached ? `Renamed '${oldName}' to '${newName}'.` : `Nothing was renamed: no symbol or category is named '${oldName}'.`, reached ? 2000 : 4000);
      } catch (error) {
        failed('rename_category failed', error, '✗ Failed to rename category:');
      }
    },
    [demoGate, write, holdings, showMessage, failed],
  );

  const uncategorizeSymbol = useCallback(
    async (symbol: string) => {
      if (demoGate()) return;
      try {
        await write('update_symbol_category', { symbol, newCategory: '' });
        showMessage(`Removed ${symbol} from category`, 2000);
      } catch (error) {
        failed('uncategorize failed', error, `✗ Failed to uncategorize ${symbol}:`);
      }
    },
    [demoGate, write, showMessage, failed],
  );

  const deleteCategory = useCallback(
    (name: string) => listCommand((call) => call('delete_category', { name }), `Deleted category '${name}'.`, `✗ Category '${name}' not deleted:`),
    [listCommand],
  );

  const createCategory = useCallback(
    (name: string) => {
      setNewCategoryPromptOpen(false);
      const trimmed = name.trim();
      return listCommand(
        (call) => call('create_category', { name: trimmed }),
        `Created category '${trimmed}'. Drag symbols here to populate it.`,
        `✗ Category '${trimmed}' not created:`,
      );
    },
    [listCommand],
  );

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
      setTypePrompt({ isOpen: false, category: '' });
      setCustomInvestmentTypes((types) => ({ ...types, [category]: [...(types[category] ?? []), type] }));
      showMessage(`Added new investment type '${type}' to '${category}'. Drag symbols to this category to populate it.`, 3000);
    },
    [typePrompt, setCustomInvestmentTypes, showMessage],
  );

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

  return useMemo(
    () => ({
      typePrompt,
      closeTypePrompt: () => setTypePrompt({ isOpen: false, category: '' }),
      newCategoryPromptOpen,
      setNewCategoryPromptOpen,
      editCategory,
      uncategorizeSymbol,
      deleteCategory,
      createCategory,
      editInvestmentType,
      removeInvestmentType,
      addInvestmentType,
      submitInvestmentType,
      dropUncategorize,
      dropOnCategory,
    }),
    [
      typePrompt,
      newCategoryPromptOpen,
      editCategory,
      uncategorizeSymbol,
      deleteCategory,
      createCategory,
      editInvestmentType,
      removeInvestmentType,
      addInvestmentType,
      submitInvestmentType,
      dropUncategorize,
      dropOnCategory,
    ],
  );
}
