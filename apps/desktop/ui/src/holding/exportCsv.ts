import { countText, formatFileMoney, minus, unknownGain, zeroGain } from '../format';
import type { PortfolioSymbolRow } from '../records';
import { accountLabel, type AccountAliases } from '../portfolio';

// The holdings CSV file: built here, handed to the webview as a download.

/** RFC 4180: quotes doubled, and the field quoted when it holds a comma, a quote or a line break. */
export function csvField(text: string): string {
  const escaped = text.replace(/"/g, '""');
  return /[",\r\n]/.test(text) ? `"${escaped}"` : escaped;
}

/** The rows' gain texts summed; a text that is no number ("--") counts 0. An unknown gain stays unknown. */
export function gainLossText(holding: Pick<PortfolioSymbolRow, 'rows' | 'totalGainLoss'>): string {
  if (holding.totalGainLoss === null) return unknownGain;
  const sum = holding.rows.reduce((s, row) => {
    const n = Number(row.gainLoss.replace(/[$+,]/g, '').replace(minus, '-'));
    return s + (row.gainLoss.trim() !== '' && Number.isFinite(n) ? n : 0);
  }, 0);
  return formatFileMoney(sum, { signed: formatFileMoney(sum) !== zeroGain });
}

/** One line per row of the list, the pending activity and short positions included: the values add up to the portfolio's total. */
export function holdingsCsv(holdings: readonly PortfolioSymbolRow[], aliases: AccountAliases = {}): string {
  const header = ['Symbol', 'Description', 'Category', 'Accounts', 'Gain/Loss', 'Value'];
  const lines = holdings.map((h) => [
    h.symbol,
    h.description ?? '',
    h.category ?? '',
    h.rows.map((r) => accountLabel(r.account, aliases)).join(', '),
    gainLossText(h),
    formatFileMoney(h.totalValue ?? 0),
  ]);
  return [header, ...lines].map((fields) => fields.map(csvField).join(',')).join('\n');
}

export function exportFileName(now: Date): string {
  return `portfolio-export-${now.toISOString().slice(0, 10)}.csv`;
}

export function exportMessage(count: number): string {
  return `✓ Portfolio exported (${countText(count, 'holding')})`;
}

/** The message bar's colours follow the message's first character. */
export function actionMessageTone(message: string): 'ok' | 'error' | 'neutral' {
  if (message.startsWith('✓')) return 'ok';
  return message.startsWith('✗') ? 'error' : 'neutral';
}
