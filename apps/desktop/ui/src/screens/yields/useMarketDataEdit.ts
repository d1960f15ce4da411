import { useCallback } from 'react';
import { useHostWrite } from '../../app/hostHooks';
import { hasBridge } from '../../bridge';
import { classifyCommandError, type ActionDialogKind } from '../../errors';
import type { DataSource } from '../../records';
import { marketDataUpdate, parseEditValue, type EditField } from './yields';

/**
 * Writes one typed figure to the selected database's market data (the write
 * has the holdings read again); false when it was not saved, so that the field
 * shows the stored figure again (the demo's refusal opens its dialog).
 */
export function useMarketDataEdit(source: DataSource, showActionDialog: (kind: ActionDialogKind) => void) {
  const write = useHostWrite(source);
  return useCallback(
    async (symbol: string, field: EditField, text: string): Promise<boolean> => {
      if (!hasBridge()) return false;
      const parsed = parseEditValue(text);
      if (parsed === null) {
        console.error(`Invalid number for ${field}: ${text}`);
        return false;
      }
      try {
        const result = await write('update_market_data_fields', { updates: [marketDataUpdate(symbol, field, parsed.value)] });
        console.info(`Updated ${symbol} ${field}:`, result?.message);
        return true;
      } catch (error) {
        console.error(`Failed to update ${symbol} ${field}:`, error);
        const kind = classifyCommandError(error);
        if (kind) showActionDialog(kind);
        return false;
      }
    },
    [write, showActionDialog],
  );
}
