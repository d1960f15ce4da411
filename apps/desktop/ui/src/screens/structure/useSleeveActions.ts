import { useCallback } from 'react';
import { useHostWrite, type HostWrite } from '../../app/hostHooks';
import type { StructureContext } from '../../app/structureContext';
import { classifyCommandError, CommandFailure } from '../../errors';
import type { SleeveSummary } from '../../records';
import { addedMessage } from './drops';

interface SleeveStore {
  sleeveList: SleeveSummary[];
}

export interface SleeveEdits {
  name: string;
  role: string;
  notesMarkdown: string;
}

/**
 * The sleeve commands. Each refuses the demo source itself; the write hands
 * the new list to the page and marks the changed sleeves' series stale.
 */
export function useSleeveActions(ctx: StructureContext, store: SleeveStore) {
  const { dataSource, showActionDialog, showMessage, showFailure } = ctx;
  const { sleeveList } = store;
  const write = useHostWrite(dataSource);

  /** True, with the demo's dialog shown, when the demo is the source: asked before any question. */
  const refuseDemo = useCallback(() => {
    if (dataSource !== 'Demo') return false;
    showActionDialog('demo_readonly');
    return true;
  }, [dataSource, showActionDialog]);

  /**
   * Runs one sleeve command; false when it was refused or failed (already
   * reported: on the Structure bar, or to `report` when the form that asked
   * is still open and says it beside its own fields).
   */
  const run = useCallback(
    async (send: (call: HostWrite) => Promise<SleeveSummary[]>, report: boolean | ((failure: CommandFailure) => void) = true): Promise<boolean> => {
      if (refuseDemo()) return false;
      try {
        await send(write);
        return true;
      } catch (error) {
        if (!report) return false;
        if (classifyCommandError(error)) showActionDialog('demo_readonly');
        else if (typeof report === 'function') report(CommandFailure.of(error));
        else showFailure('✗', CommandFailure.of(error));
        return false;
      }
    },
    [refuseDemo, write, showActionDialog, showFailure],
  );

  const createSleeve = useCallback(
    async (name: string, role: string, notes: string, onFailure?: (failure: CommandFailure) => void) => {
      const created = await run(
        (call) =>
          call('create_sleeve', {
            sleeveId: crypto.randomUUID(),
            name,
            role: role === '' ? null : role,
            notesMarkdown: notes === '' ? null : notes,
          }),
        onFailure ?? true,
      );
      if (created) showMessage(`✓ Created sleeve '${name.trim()}'. Drag symbols onto it to fill it.`, 4000);
      return created;
    },
    [run, showMessage],
  );

  const updateSleeve = useCallback(
    (sleeveId: string, edits: SleeveEdits) => run((call) => call('update_sleeve', { sleeveId, ...edits })),
    [run],
  );

  const deleteSleeve = useCallback(
    async (sleeveId: string) => {
      // A message left by an earlier action may name the sleeve that is now gone.
      if (await run((call) => call('delete_sleeve', { sleeveId }))) showMessage('');
    },
    [run, showMessage],
  );

  const addSymbolToSleeve = useCallback(
    async (sleeveId: string, symbol: string, listAtDrop: readonly SleeveSummary[] = sleeveList) => {
      const message = addedMessage(listAtDrop, sleeveId, symbol);
      if (!(await run((call) => call('add_symbol_to_sleeve', { sleeveId, symbol })))) return false;
      showMessage(message, 2000);
      return true;
    },
    [run, showMessage, sleeveList],
  );

  const removeSymbolFromSleeve = useCallback(
    async (sleeveId: string, symbol: string, report = true) => {
      const name = sleeveList.find((s) => s.sleeveId === sleeveId)?.name ?? 'the sleeve';
      const removed = await run((call) => call('remove_symbol_from_sleeve', { sleeveId, symbol }), report);
      if (removed && report) showMessage(`✓ Removed ${symbol} from ${name}`, 2000);
      return removed;
    },
    [run, showMessage, sleeveList],
  );

  return { refuseDemo, createSleeve, updateSleeve, deleteSleeve, addSymbolToSleeve, removeSymbolFromSleeve };
}
