import { useCallback } from 'react';
import type { ShowMessage } from '../app/useMessageBar';
import { invoke } from '../bridge';
import { matchesSearch, type AccountAliases } from '../portfolio';
import type { PortfolioSymbolRow } from '../records';
import { exportFileName, exportMessage, holdingsCsv } from './exportCsv';

/**
 * The Export CSV button: the filtered list in loaded order (the pending line
 * with it, as the screen lists it, while nothing is searched), and a message
 * for 15 seconds.
 */
export function useHoldingsExport(rows: readonly PortfolioSymbolRow[], search: string, aliases: AccountAliases, showMessage: ShowMessage) {
  const exportHoldingsCsv = useCallback(() => {
    const shown = rows.filter((h) => (h.pending ? search === '' : matchesSearch(h, search, aliases)));
    const url = URL.createObjectURL(new Blob([holdingsCsv(shown, aliases)], { type: 'text/csv;charset=utf-8;' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = exportFileName(new Date());
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The webview reads the blob after the click returns; release it a moment later.
    window.setTimeout(() => URL.revokeObjectURL(url), 1000);
    showMessage(exportMessage(shown.filter((h) => !h.pending).length), 15_000);
  }, [rows, search, aliases, showMessage]);

  return { exportHoldingsCsv };
}

/** The Open Downloads button beside an export's message. */
export function openDownloads(): void {
  invoke('open_downloads_folder', {}).catch((error: unknown) => console.error('Failed to open Downloads folder:', error));
}
