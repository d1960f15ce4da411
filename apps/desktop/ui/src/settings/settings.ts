import { countText } from '../format';
import type { BenchmarkStatus, EnrichmentResult, TransactionImportResult } from '../records';

// Status texts of the Settings actions.

export interface ActionStatus<T = unknown> {
  busy: boolean;
  message: string;
  result: T | null;
  /** A message that reports neither success nor failure (a cancelled choice). */
  neutral?: boolean;
}

export const idleStatus: ActionStatus<never> = { busy: false, message: '', result: null };


export function transactionsSummaryLine(r: TransactionImportResult): string {
  const accounts = r.accounts_processed?.length ?? 0;
  const symbols = r.symbols_found?.length ?? 0;
  let line = `✓ Imported ${r.total_transactions_imported} transactions`;
  if (r.duplicates_skipped > 0) line += ` (${r.duplicates_skipped} duplicates skipped)`;
  if (accounts > 0) line += ` from ${countText(accounts, 'account')}`;
  if (symbols > 0) line += ` | ${countText(symbols, 'symbol')}`;
  if (r.flows_imported > 0) line += ` | ${countText(r.flows_imported, 'external flow')}`;
  if (r.flows_duplicates_skipped > 0) line += ` (${countText(r.flows_duplicates_skipped, 'flow dupe')} skipped)`;
  return line;
}

export function yieldsSummaryLine(r: EnrichmentResult): string {
  return `✓ Updated ${r.market_data_updated} symbols, inserted ${r.market_data_inserted} new records`;
}

export function enrichmentMessage(r: EnrichmentResult): string {
  return `Updated ${r.categories_updated} categories, inserted ${r.market_data_inserted} market data, updated ${r.market_data_updated} existing records`;
}

export function benchmarkMessage(s: BenchmarkStatus): string {
  return `✓ Fetched ${s.record_count} S&P 500 daily prices (${s.earliest_date} to ${s.latest_date})`;
}

/** Import messages: red when they say "failed", else ink. */
export function importMessageColour(message: string): string {
  return message.includes('failed') ? '#c53030' : '#2d3748';
}

/** Maintenance messages: red on failure, else green; the snapshot and benchmark fail with a capital F. */
export function resultMessageColour(message: string, failWord: 'failed' | 'Failed' = 'failed'): string {
  return message.includes(failWord) ? '#c53030' : '#22863a';
}

/** A dialog answer of several paths: the first one; one path as it is. */
export function firstPath(selection: string | string[] | null | undefined): string | null {
  if (selection == null) return null;
  return Array.isArray(selection) ? (selection[0] ?? null) : selection;
}
