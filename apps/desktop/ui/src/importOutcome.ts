import { countText, formatCount, formatDollarsCents } from './format';
import type { HoldingsImportResult, KeptAccount, ReplacedDownload, SkippedRow, TransactionImportResult } from './records';

// What the page says after an import: what was read, and what was not and why.

export function transactionsSummaryLine(r: TransactionImportResult): string {
  const accounts = r.accounts_processed?.length ?? 0;
  const symbols = r.symbols_found?.length ?? 0;
  let line = `✓ Imported ${formatCount(r.total_transactions_imported)} transactions`;
  if (r.duplicates_skipped > 0) line += ` (${formatCount(r.duplicates_skipped)} duplicates skipped)`;
  if (accounts > 0) line += ` from ${countText(accounts, 'account')}`;
  if (symbols > 0) line += ` | ${countText(symbols, 'symbol')}`;
  if (r.flows_imported > 0) line += ` | ${countText(r.flows_imported, 'external flow')}`;
  if (r.flows_duplicates_skipped > 0) line += ` (${countText(r.flows_duplicates_skipped, 'flow dupe')} skipped)`;
  return line;
}

export type OutcomeTone = 'success' | 'warning';

export interface ImportOutcome {
  tone: OutcomeTone;
  line: string;
  /** The rows and files that were not read, and rows read with a field unknown, one sentence each. */
  notes: string[];
}

export const outcomeColour: Record<OutcomeTone, string> = { success: '#22863a', warning: '#b45309' };

/** "Line 7 of History.csv (06/14/2024, REINVESTMENT, VTI): no settlement date: … (−$8.20)" */
export function skippedRowText(row: SkippedRow): string {
  const what = row.row ? ` (${row.row})` : '';
  const amount = row.amount === null ? '' : ` (${formatDollarsCents(row.amount)})`;
  return `Line ${formatCount(row.line)} of ${row.file}${what}: ${row.reason}${amount}`;
}

interface LeftOut {
  rows_skipped: number;
  skipped_rows: readonly SkippedRow[];
  amount_skipped: number;
  rows_noted: readonly SkippedRow[];
  files_skipped: readonly string[];
}

function leftOutNotes(r: LeftOut): string[] {
  const notes = r.files_skipped.map((file) => `Nothing read from ${file}`);
  notes.push(...r.skipped_rows.map(skippedRowText));
  const unlisted = r.rows_skipped - r.skipped_rows.length;
  if (unlisted > 0) notes.push(`${countText(unlisted, 'more row')} left out`);
  notes.push(...r.rows_noted.map((row) => `Read with a field unknown: ${skippedRowText(row)}`));
  return notes;
}

/**
 * A line that reports nothing read, or rows left out, is a warning, never a success;
 * the rows left out are counted on the line itself, with the money they hold.
 */
function outcomeLine(line: string, r: LeftOut, warned: boolean): Pick<ImportOutcome, 'tone' | 'line'> {
  const money = r.amount_skipped === 0 ? '' : ` (${formatDollarsCents(r.amount_skipped)})`;
  const counted = r.rows_skipped > 0 ? `${line}, ${countText(r.rows_skipped, 'row')} left out${money}` : line;
  return warned || r.rows_skipped > 0 ? { tone: 'warning', line: counted.replace(/^✓/, '⚠') } : { tone: 'success', line: counted };
}

/** "Replaced A.csv for Individual of 2026-12-17: B.csv is a later download" */
export function replacedDownloadText(d: ReplacedDownload): string {
  const why = d.same_moment ? `${d.by} was downloaded at the same moment and goes first` : `${d.by} is a later download`;
  return `Replaced ${d.file} for ${d.account} of ${d.date}: ${why}`;
}

/** "Kept Roth IRA as of 2026-12-16 (A.csv): the imported files do not hold it" */
export function keptAccountText(a: KeptAccount): string {
  return `Kept ${a.account} as of ${a.date} (${a.file}): the imported files do not hold it`;
}

export function positionsOutcome(r: HoldingsImportResult): ImportOutcome {
  const notes = leftOutNotes(r);
  notes.push(...r.files_without_cost.map((file) => `No cost basis in ${file}: its gains are unknown`));
  notes.push(...r.downloads_replaced.map(replacedDownloadText));
  notes.push(...r.accounts_kept.map(keptAccountText));
  const line = `✓ Imported ${countText(r.symbols, 'symbol')}, ${countText(r.holdings, 'holding')}`;
  return { ...outcomeLine(line, r, r.holdings === 0), notes };
}

export function transactionsOutcome(r: TransactionImportResult): ImportOutcome {
  const read = r.total_transactions_imported + r.duplicates_skipped + r.flows_imported + r.flows_duplicates_skipped;
  return { ...outcomeLine(transactionsSummaryLine(r), r, read === 0), notes: leftOutNotes(r) };
}

/** A positions import's outcome as a screen reader hears it where its line is not read out: what came in, and how many notes stand under it. */
export function importHeardText(r: HoldingsImportResult): string {
  const { notes } = positionsOutcome(r);
  const came = `Positions imported: ${countText(r.symbols, 'symbol')}, ${countText(r.holdings, 'holding')}.`;
  return notes.length === 0 ? came : `${came} ${countText(notes.length, 'note')} under First Steps.`;
}
