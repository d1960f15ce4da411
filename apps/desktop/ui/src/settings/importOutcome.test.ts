import { describe, expect, it } from 'vitest';
import { positionsOutcome, transactionsOutcome } from './importOutcome';

const history = {
  total_transactions_imported: 0,
  duplicates_skipped: 0,
  accounts_processed: ['T1'],
  symbols_found: [] as string[],
  import_date: '2026-12-17',
  flows_imported: 0,
  flows_duplicates_skipped: 0,
  rows_skipped: 0,
  files_skipped: [] as string[],
};

const positions = {
  symbols: 2,
  holdings: 3,
  total_value: 100,
  snapshot_created: true,
  snapshot_date: '2026-12-17',
  rows_skipped: 0,
  files_skipped: [] as string[],
};

describe('import outcomes', () => {
  it('says nothing read as a warning, with each file and why', () => {
    expect(
      transactionsOutcome({
        ...history,
        rows_skipped: 1,
        files_skipped: ['History_for_Account_T1.csv: no trades or cash movements: no column Amount or Amount ($)'],
      }),
    ).toEqual({
      tone: 'warning',
      line: '⚠ Imported 0 transactions from 1 account',
      notes: [
        'Nothing read from History_for_Account_T1.csv: no trades or cash movements: no column Amount or Amount ($)',
        '1 row could not be read and was skipped',
      ],
    });
    expect(positionsOutcome({ ...positions, symbols: 0, holdings: 0 }).tone).toBe('warning');
  });

  it('keeps a success green while naming what it skipped', () => {
    // All duplicates is still a file that was read.
    expect(transactionsOutcome({ ...history, duplicates_skipped: 2 }).tone).toBe('success');
    expect(
      positionsOutcome({ ...positions, rows_skipped: 2, files_skipped: ['B.csv: the same export as A.csv, read once'] }),
    ).toEqual({
      tone: 'success',
      line: '✓ Imported 2 symbols, 3 holdings',
      notes: ['Nothing read from B.csv: the same export as A.csv, read once', '2 rows could not be read and were skipped'],
    });
  });
});
