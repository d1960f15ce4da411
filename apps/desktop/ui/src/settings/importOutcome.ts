import { countText } from '../format';
import type { HoldingsImportResult, TransactionImportResult } from '../records';
import { transactionsSummaryLine } from './settings';

// What the page says after an import: what was read, and what was not and why.

export type OutcomeTone = 'success' | 'warning';

export interface ImportOutcome {
  tone: OutcomeTone;
  line: string;
  /** The rows and files that were not read, one sentence each. */
  notes: string[];
}

export const outcomeColour: Record<OutcomeTone, string> = { success: '#22863a', warning: '#b45309' };

function skippedNotes(rowsSkipped: number, filesSkipped: readonly string[]): string[] {
  const notes = filesSkipped.map((file) => `Nothing read from ${file}`);
  if (rowsSkipped > 0) {
    notes.push(`${countText(rowsSkipped, 'row')} could not be read and ${rowsSkipped === 1 ? 'was' : 'were'} skipped`);
  }
  return notes;
}

/** A line that reports nothing read is a warning, not a success. */
function warnedLine(line: string, nothingRead: boolean): Pick<ImportOutcome, 'tone' | 'line'> {
  return nothingRead ? { tone: 'warning', line: line.replace(/^✓/, '⚠') } : { tone: 'success', line };
}

export function positionsOutcome(r: HoldingsImportResult): ImportOutcome {
  return {
    ...warnedLine(`✓ Imported ${countText(r.symbols, 'symbol')}, ${countText(r.holdings, 'holding')}`, r.holdings === 0),
    notes: skippedNotes(r.rows_skipped, r.files_skipped),
  };
}

export function transactionsOutcome(r: TransactionImportResult): ImportOutcome {
  const read = r.total_transactions_imported + r.duplicates_skipped + r.flows_imported + r.flows_duplicates_skipped;
  return { ...warnedLine(transactionsSummaryLine(r), read === 0), notes: skippedNotes(r.rows_skipped, r.files_skipped) };
}
