import { useCallback } from 'react';
import { beginLoad } from '../app/sourceSession';
import type { StructureContext } from '../app/structureContext';
import { classifyCommandError, errorText } from '../errors';
import type { SleeveSummary } from '../records';
import { addedMessage, sleeveOf } from './drops';

interface SleeveStore {
  sleeveList: SleeveSummary[];
  setSleeveList: (list: SleeveSummary[]) => void;
  dropSeries: (ids: readonly string[]) => void;
}

export interface SleeveEdits {
  name: string;
  role: string;
  notesMarkdown: string;
}

/**
 * The sleeve commands. Each refuses the demo source itself; an answer that
 * arrives after the source changed is dropped.
 */
export function useSleeveActions(ctx: StructureContext, store: SleeveStore) {
  const { dataSource, session, showActionDialog, showMessage } = ctx;
  const { sleeveList, setSleeveList, dropSeries } = store;

  /** True, with the demo's dialog shown, when the demo is the source: asked before any question. */
  const refuseDemo = useCallback(() => {
    if (dataSource !== 'Demo') return false;
    showActionDialog('demo_readonly');
    return true;
  }, [dataSource, showActionDialog]);

  /** Runs one sleeve command; false when it was refused or failed (already reported). */
  const run = useCallback(
    async (send: (call: ReturnType<typeof beginLoad>['call']) => Promise<SleeveSummary[]>, report = true): Promise<boolean> => {
      if (refuseDemo()) return false;
      const { call, live } = beginLoad(session);
      try {
        const list = await send(call);
        if (live()) setSleeveList(list);
        return true;
      } catch (error) {
        if (!report) return false;
        if (classifyCommandError(error)) showActionDialog('demo_readonly');
        else showMessage(`✗ ${errorText(error)}`, 3000);
        return false;
      }
    },
    [refuseDemo, session, showActionDialog, showMessage, setSleeveList],
  );

  const createSleeve = useCallback(
    (name: string, role: string, notes: string) =>
      run((call) =>
        call('create_sleeve', {
          sleeveId: crypto.randomUUID(),
          name,
          role: role === '' ? null : role,
          notesMarkdown: notes === '' ? null : notes,
        }),
      ),
    [run],
  );

  const updateSleeve = useCallback(
    (sleeveId: string, edits: SleeveEdits) => run((call) => call('update_sleeve', { sleeveId, ...edits })),
    [run],
  );

  const deleteSleeve = useCallback(
    async (sleeveId: string) => {
      if (await run((call) => call('delete_sleeve', { sleeveId }))) dropSeries([sleeveId]);
    },
    [run, dropSeries],
  );

  const addSymbolToSleeve = useCallback(
    async (sleeveId: string, symbol: string, listAtDrop: readonly SleeveSummary[] = sleeveList) => {
      const previous = sleeveOf(listAtDrop, symbol);
      const message = addedMessage(listAtDrop, sleeveId, symbol);
      if (!(await run((call) => call('add_symbol_to_sleeve', { sleeveId, symbol })))) return false;
      dropSeries(previous && previous.sleeveId !== sleeveId ? [sleeveId, previous.sleeveId] : [sleeveId]);
      showMessage(message, 2000);
      return true;
    },
    [run, dropSeries, showMessage, sleeveList],
  );

  const removeSymbolFromSleeve = useCallback(
    async (sleeveId: string, symbol: string, report = true) => {
      if (!(await run((call) => call('remove_symbol_from_sleeve', { sleeveId, symbol }), report))) return false;
      dropSeries([sleeveId]);
      return true;
    },
    [run, dropSeries],
  );

  return { refuseDemo, createSleeve, updateSleeve, deleteSleeve, addSymbolToSleeve, removeSymbolFromSleeve };
}
