import { useCallback } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { hasBridge } from '../bridge';
import { marketDataUpdate, parseEditValue, type EditField } from './yields';

/** Writes one typed figure to the selected database's market data, then reloads the holdings. */
export function useMarketDataEdit(session: SessionRef, loadPortfolio: () => Promise<void>) {
  return useCallback(
    async (symbol: string, field: EditField, text: string) => {
      if (!hasBridge()) return;
      const parsed = parseEditValue(text);
      if (parsed === null) {
        console.error(`Invalid number for ${field}: ${text}`);
        return;
      }
      const { call } = beginLoad(session);
      try {
        const result = await call('update_market_data_fields', { updates: [marketDataUpdate(symbol, field, parsed.value)] });
        await loadPortfolio();
        console.info(`Updated ${symbol} ${field}:`, result?.message);
      } catch (error) {
        console.error(`Failed to update ${symbol} ${field}:`, error);
      }
    },
    [session, loadPortfolio],
  );
}
