import { useCallback, useMemo, useState } from 'react';
import { beginLoad } from '../app/sourceSession';
import type { StructureContext } from '../app/structureContext';
import { invoke } from '../bridge';
import { classifyCommandError, errorText } from '../errors';
import { symbolsLabel } from '../format';
import { droppedCategoryText, isInType, renameReached, typeSeparator } from './categoryText';
import type { CategoryTree } from './groupings';

interface CategoryStore {
  setExplicitCategories: (names: string[]) => void;
  setCustomInvestmentTypes: (update: (types: Record<string, string[]>) => Record<string, string[]>) => void;
  mainCategories: ReadonlySet<string>;
  tree: CategoryTree;
  expandCategory: (category: string) => void;
}

/** Category and investment-type editing; every command refuses the demo source itself. */
export function useCategoryActions(ctx: StructureContext, store: CategoryStore) {
  const { dataSource, session, holdings, showActionDialog, showMessage, loadPortfolio } = ctx;
  const { setExplicitCategories, setCustomInvestmentTypes, mainCategories, tree, expandCategory } = store;
  const [typePrompt, setTypePrompt] = useState<{ isOpen: boolean; category: string }>({ isOpen: false, category: '' });
  const [newCategoryPromptOpen, setNewCategoryPromptOpen] = useState(false);

  const demoGate = useCallback(() => {
    if (dataSource !== 'Demo') return false;
    showActionDialog('demo_readonly');
    return true;
  }, [dataSource, showActionDialog]);

  /** A failed symbol update: the demo dialog for the demo refusal, else a fixed text. */
  const failed = useCallback(
    (logAs: string, error: unknown, text: string) => {
      console.error(logAs, error);
      if (classifyCommandError(error)) {
        showMessage('');
        showActionDialog('demo_readonly');
      } else showMessage(text, 2000);
    },
    [showActionDialog, showMessage],
  );

  /** create and delete show the command's own text on failure. */
  const listCommand = useCallback(
    async (send: (call: ReturnType<typeof beginLoad>['call']) => Promise<string[]>, success: string) => {
      if (demoGate()) return;
      const { call, live } = beginLoad(session);
      try {
        const names = await send(call);
        if (live()) setExplicitCategories(names);
        showMessage(success, 3000);
      } catch (error) {
        if (classifyCommandError(error)) showActionDialog('demo_readonly');
        else showMessage(errorText(error), 3000);
      }
    },
    [demoGate, session, setExplicitCategories, showMessage, showActionDialog],
  );

  const editCategory = useCallback(
    async (oldName: string, newName: string) => {
      if (demoGate()) return;
      showMessage(`Renaming '${oldName}' to '${newName}'...`);
      const { call, live } = beginLoad(session);
      try {
        const names = await call('rename_category', { oldCategory: oldName, newCategory: newName });
        if (live()) setExplicitCategories(names);
        const reached = renameReached(oldName, newName, names, holdings.map((h) => h.category));
        showMessage(reached ? `Renamed '${oldName}' to '${newName}'.` : `Nothing was renamed: no symbol or category is named '${oldName}'.`, reached ? 2000 : 4000);
        await loadPortfolio();
      } catch (error) {
        failed('rename_category failed', error, '✗ Failed to rename category');
      }
    },
    [demoGate, session, holdings, setExplicitCategories, showMessage, loadPortfolio, failed],
  );

  const uncategorizeSymbol = useCallback(
    async (symbol: string) => {
      if (demoGate()) return;
      try {
        await beginLoad(session).call('update_symbol_category', { symbol, newCategory: '' });
        showMessage(`Removed ${symbol} from category`, 2000);
        await loadPortfolio();
      } catch (error) {
        failed('uncategorize failed', error, `✗ Failed to uncategorize ${symbol}`);
      }
    },
    [demoGate, session, showMessage, loadPortfolio, failed],
  );

  const deleteCategory = useCallback(
    (name: string) => listCommand((call) => call('delete_category', { name }), `Deleted category '${name}'.`),
    [listCommand],
  );

  const createCategory = useCallback(
    (name: string) => {
      setNewCategoryPromptOpen(false);
      const trimmed = name.trim();
      return listCommand(
        (call) => call('create_category', { name: trimmed }),
        `Created category '${trimmed}'. Drag symbols here to populate it.`,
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
          moving.map((h) => invoke('update_symbol_category', { symbol: h.symbol, newCategory: newType + typeSeparator + category })),
        );
        showMessage(`✓ Renamed investment type '${oldType}' to '${newType}'`, 2000);
        await loadPortfolio();
      } catch (error) {
        failed('rename investment type failed', error, '✗ Failed to rename investment type');
      }
    },
    [demoGate, holdings, showMessage, loadPortfolio, failed],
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
      const { call } = beginLoad(session);
      for (const symbol of symbols) {
        try {
          await call('update_symbol_category', { symbol, newCategory: '' });
        } catch (error) {
          console.error('uncategorize failed', error);
          showMessage('✗ Failed to uncategorize', 2000);
          return;
        }
      }
      showMessage(`✓ Uncategorized ${symbolsLabel(symbols)}`, 2000);
      await loadPortfolio();
    },
    [session, showMessage, loadPortfolio],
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
          await invoke('update_symbol_category', { symbol, newCategory: text });
        }
      } catch (error) {
        failed('update_symbol_category failed', error, '✗ Failed to update category');
        return;
      }
      showMessage(`✓ Moved ${symbolsLabel(symbols)} to ${type ?? category}`, 2000);
      expandCategory(category);
      await loadPortfolio();
    },
    [holdings, mainCategories, showMessage, failed, expandCategory, loadPortfolio],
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
