import { useCallback } from 'react';
import { useHostWrite } from '../../app/hostHooks';
import { hasBridge } from '../../bridge';
import { classifyCommandError, CommandFailure, type ActionDialogKind } from '../../errors';
import type { DataSource } from '../../records';
import { editProblem, editSavedText, marketDataUpdate, parseEditValue, type EditField } from './yields';

/**
 * What became of an edit: saved, not saved (the demo's dialog or the field
 * said why), refused before any call for a figure its field cannot hold, or
 * failed for a cause.
 */
export type EditOutcome = 'saved' | 'notSaved' | { problem: string } | CommandFailure;

/**
 * Writes one typed figure to the selected database's market data (the write
 * has the holdings read again); anything but 'saved' has the field show the
 * stored figure again (the demo's refusal opens its dialog). A saved figure is
 * announced: its field is drawn again where the new order puts it.
 */
export function useMarketDataEdit(source: DataSource, showActionDialog: (kind: ActionDialogKind) => void, announce: (text: string) => void) {
  const write = useHostWrite(source);
  return useCallback(
    async (symbol: string, field: EditField, text: string): Promise<EditOutcome> => {
      if (!hasBridge()) return 'notSaved';
      const parsed = parseEditValue(text);
      if (parsed === null) {
        console.error(`Invalid number for ${field}: ${text}`);
        return 'notSaved';
      }
      const problem = editProblem(field, parsed.value);
      if (problem !== null) return { problem };
      try {
        const result = await write('update_market_data_fields', { updates: [marketDataUpdate(symbol, field, parsed.value)] });
        console.info(`Updated ${symbol} ${field}:`, result?.message);
        announce(editSavedText(symbol, field, parsed.value));
        return 'saved';
      } catch (error) {
        console.error(`Failed to update ${symbol} ${field}:`, error);
        const kind = classifyCommandError(error);
        if (!kind) return CommandFailure.of(error);
        showActionDialog(kind);
        return 'notSaved';
      }
    },
    [write, showActionDialog, announce],
  );
}
