import { useCallback } from 'react';
import { useHostWrite } from '../app/hostHooks';
import { hasBridge } from '../bridge';
import type { DataSource } from '../records';
import { marketDataUpdate, parseEditValue, type EditField } from './yields';

/** Writes one typed figure to the selected database's market data; the write has the holdings read again. */
export function useMarketDataEdit(source: DataSource) {
  const write = useHostWrite(source);
  return useCallback(
    async (symbol: string, field: EditField, text: string) => {
      if (!hasBridge()) return;
      const parsed = parseEditValue(text);
      if (parsed === null) {
        console.error(`Invalid number for ${field}: ${text}`);
        return;
      }
      try {
        const result = await write('update_market_data_fields', { updates: [marketDataUpdate(symbol, field, parsed.value)] });
        console.info(`Updated ${symbol} ${field}:`, result?.message);
      } catch (error) {
        console.error(`Failed to update ${symbol} ${field}:`, error);
      }
    },
    [write],
  );
}
