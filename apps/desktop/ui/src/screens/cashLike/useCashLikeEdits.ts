import { useCallback } from 'react';
import { useHostWrite } from '../../app/hostHooks';
import { type ActionDialogKind, classifyCommandError, CommandFailure } from '../../errors';
import type { DataSource } from '../../records';

/** What became of an edit: done, refused in the demo dialog, or failed for the given cause. */
export type CashLikeEditOutcome = 'done' | 'toldInDialog' | CommandFailure;

const doneText = {
  add_cashlike_inclusion: (symbol: string) => `Added ${symbol} to the cash-like holdings.`,
  remove_cashlike_inclusion: (symbol: string) => `Removed ${symbol} from the cash-like holdings.`,
};

/**
 * Adds or removes a symbol of the cash-like set; the answer is the whole new
 * list, which the page then shows, and the change is announced.
 */
export function useCashLikeEdits(source: DataSource, showActionDialog: (kind: ActionDialogKind) => void, announce: (text: string) => void) {
  const write = useHostWrite(source);
  const edit = useCallback(
    async (command: 'add_cashlike_inclusion' | 'remove_cashlike_inclusion', symbol: string): Promise<CashLikeEditOutcome> => {
      try {
        await write(command, { symbol });
        announce(doneText[command](symbol));
        return 'done';
      } catch (error) {
        const kind = classifyCommandError(error);
        if (!kind) return CommandFailure.of(error);
        showActionDialog(kind);
        return 'toldInDialog';
      }
    },
    [write, showActionDialog, announce],
  );
  const addInclusion = useCallback((symbol: string) => edit('add_cashlike_inclusion', symbol), [edit]);
  const removeInclusion = useCallback((symbol: string) => edit('remove_cashlike_inclusion', symbol), [edit]);
  return { addInclusion, removeInclusion };
}
