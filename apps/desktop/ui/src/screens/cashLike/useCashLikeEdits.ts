import { useCallback } from 'react';
import { useHostWrite } from '../../app/hostHooks';
import { classifyCommandError, inUserWords, type ActionDialogKind, type UserWords } from '../../errors';
import type { DataSource } from '../../records';

/**
 * Adds or removes a symbol of the cash-like set; the answer is the whole new
 * list, which the page then shows. Resolves with null when done, else with
 * why not (nothing when the demo dialog says it).
 */
export function useCashLikeEdits(source: DataSource, showActionDialog: (kind: ActionDialogKind) => void) {
  const write = useHostWrite(source);
  const edit = useCallback(
    async (command: 'add_cashlike_inclusion' | 'remove_cashlike_inclusion', symbol: string): Promise<UserWords | null> => {
      try {
        await write(command, { symbol });
        return null;
      } catch (error) {
        const kind = classifyCommandError(error);
        if (!kind) return inUserWords(error);
        showActionDialog(kind);
        return { sentence: '', detail: null };
      }
    },
    [write, showActionDialog],
  );
  const addInclusion = useCallback((symbol: string) => edit('add_cashlike_inclusion', symbol), [edit]);
  const removeInclusion = useCallback((symbol: string) => edit('remove_cashlike_inclusion', symbol), [edit]);
  return { addInclusion, removeInclusion };
}
