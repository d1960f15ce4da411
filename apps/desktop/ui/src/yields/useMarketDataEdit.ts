import { useCallback } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { hasBridge } from '../bridge';
import { classifyCommandError, type ActionDialogKind } from '../errors';
import { marketDataUpdate, parseEditValue, type EditField } from './yields';

/**
 * Writes one typed figure to the selected database's market data, then reloads
 * the holdings; false when it was not saved, so that the field shows the stored
 * figure again (the demo's refusal opens its dialog).
 */
export function useMarketDataEdit(session: SessionRef, loadPortfolio: () => Promise<void>, showActionDialog: (kind: ActionDialogKind) => void) {
  return useCallback(
    async (symbol: string, field: EditField, text: string): Promise<boolean> => {
      if (!hasBridge()) return false;
      const parsed = parseEditValue(text);
      if (parsed === null) {
        console.error(`Invalid number for ${field}: ${text}`);
        return false;
      }
      const { call } = beginLoad(session);
      try {
        const result = await call('update_market_data_fields', { updates: [marketDataUpdate(symbol, field, parsed.value)] });
        await loadPortfolio();
        console.info(`Updated ${symbol} ${field}:`, result?.message);
        return true;
      } catch (error) {
        console.error(`Failed to update ${symbol} ${field}:`, error);
        const kind = classifyCommandError(error);
        if (kind) showActionDialog(kind);
        return false;
      }
    },
    [session, loadPortfolio, showActionDialog],
  );
}
