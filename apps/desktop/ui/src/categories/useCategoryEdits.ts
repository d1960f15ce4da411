import { useCallback, useMemo, useState } from 'react';
import type { HostWrite } from '../app/hostHooks';
import { CommandFailure } from '../errors';
import type { StructureContext } from '../app/structureContext';
import { renameReached } from './categoryText';
import type { CategoryWrite } from './useCategoryWrite';

/** The category list's own edits: rename, create, delete, and a symbol taken out of its category. */
export function useCategoryEdits({ holdings, showMessage }: StructureContext, { write, demoGate, failed }: CategoryWrite) {
  const [newCategoryPromptOpen, setNewCategoryPromptOpen] = useState(false);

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

  // A refused name stays in its dialog, typed as it was, with the refusal there.
  const createCategory = useCallback(
    async (name: string): Promise<CommandFailure | null> => {
      if (demoGate()) {
        setNewCategoryPromptOpen(false);
        return null;
      }
      const trimmed = name.trim();
      try {
        await write('create_category', { name: trimmed });
        setNewCategoryPromptOpen(false);
        showMessage(`Created category '${trimmed}'. Drag symbols here to populate it.`, 3000);
        return null;
      } catch (error) {
        return CommandFailure.of(error);
      }
    },
    [demoGate, write, showMessage],
  );

  return useMemo(
    () => ({ newCategoryPromptOpen, setNewCategoryPromptOpen, editCategory, uncategorizeSymbol, deleteCategory, createCategory }),
    [newCategoryPromptOpen, editCategory, uncategorizeSymbol, deleteCategory, createCategory],
  );
}
