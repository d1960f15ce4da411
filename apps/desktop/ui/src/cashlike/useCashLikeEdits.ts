import { useCallback } from 'react';
import { useHostWrite } from '../app/hostHooks';
import { classifyCommandError, type ActionDialogKind } from '../errors';
import type { DataSource } from '../records';

/** Adds or removes a symbol of the cash-like set; the answer is the whole new list, which the page then shows. */
export function useCashLikeEdits(source: DataSource, showActionDialog: (kind: ActionDialogKind) => void) {
  const write = useHostWrite(source);
  const edit = useCallback(
    async (command: 'add_cashlike_inclusion' | 'remove_cashlike_inclusion', symbol: string): Promise<boolean> => {
      try {
        await write(command, { symbol });
        return true;
      } catch (error) {
        const kind = classifyCommandError(error);
        if (kind) showActionDialog(kind);
        return false;
      }
    },
    [write, showActionDialog],
  );
  const addInclusion = useCallback((symbol: string) => edit('add_cashlike_inclusion', symbol), [edit]);
  const removeInclusion = useCallback((symbol: string) => edit('remove_cashlike_inclusion', symbol), [edit]);
  return { addInclusion, removeInclusion };
}
