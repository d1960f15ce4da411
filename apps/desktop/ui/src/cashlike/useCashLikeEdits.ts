import { useCallback } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { classifyCommandError, type ActionDialogKind } from '../errors';

/** Adds or removes a symbol of the cash-like set; the answer is the whole new list. */
export function useCashLikeEdits(
  session: SessionRef,
  setInclusions: (list: string[]) => void,
  showActionDialog: (kind: ActionDialogKind) => void,
) {
  const edit = useCallback(
    async (command: 'add_cashlike_inclusion' | 'remove_cashlike_inclusion', symbol: string): Promise<boolean> => {
      const { call, live } = beginLoad(session);
      try {
        const list = await call(command, { symbol });
        if (live()) setInclusions(Array.isArray(list) ? list : []);
        return true;
      } catch (error) {
        const kind = classifyCommandError(error);
        if (kind) showActionDialog(kind);
        return false;
      }
    },
    [session, setInclusions, showActionDialog],
  );
  const addInclusion = useCallback((symbol: string) => edit('add_cashlike_inclusion', symbol), [edit]);
  const removeInclusion = useCallback((symbol: string) => edit('remove_cashlike_inclusion', symbol), [edit]);
  return { addInclusion, removeInclusion };
}
