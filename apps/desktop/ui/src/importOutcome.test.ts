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
  rows_read: 0,
  rows_skipped: 0,
  skipped_rows: [],
  files_skipped: [] as string[],
};

const positions = {
  symbols: 2,
  holdings: 3,
  total_value: 100,
  snapshot_created: true,
  snapshot_date: '2026-12-17',
  rows_read: 3,
  rows_skipped: 0,
  skipped_rows: [],
  files_skipped: [] as string[],
  files_without_cost: [] as string[],
  accounts_removed: [] as string[],
};

const reinvestment = {
  file: 'History_for_Account_T1.csv',
  line: 4,
  row: '06/14/2024, REINVESTMENT, VTI',
  reason: 'no settlement date: a reinvestment is not read as a trade',
};

describe('import outcomes', () => {
  it('says nothing read as a warning, with each file and why', () => {
    expect(
      transactionsOutcome({
        ...history,
        files_skipped: ['History_for_Account_T1.csv: no trades or cash movements: no column Amount or Amount ($)'],
      }),
    ).toEqual({
      tone: 'warning',
      line: '⚠ Imported 0 transactions from 1 account',
      notes: ['Nothing read from History_for_Account_T1.csv: no trades or cash movements: no column Amount or Amount ($)'],
    });
    expect(positionsOutcome({ ...positions, symbols: 0, holdings: 0 }).tone).toBe('warning');
  });

  it('counts the rows left out on the line and names each, never as a success', () => {
    expect(transactionsOutcome({ ...history, total_transactions_imported: 3, rows_skipped: 3, skipped_rows: [reinvestment] })).toEqual({
      tone: 'warning',
      line: '⚠ Imported 3 transactions from 1 account, 3 rows left out',
      notes: [
        'Line 4 of History_for_Account_T1.csv (06/14/2024, REINVESTMENT, VTI): no settlement date: a reinvestment is not read as a trade',
        '2 more rows left out',
      ],
    });
    const unclosed = { file: 'P.csv', line: 3, row: '', reason: 'an unclosed quote from here to the end of the file' };
    expect(positionsOutcome({ ...positions, rows_skipped: 1, skipped_rows: [unclosed] })).toEqual({
      tone: 'warning',
      line: '⚠ Imported 2 symbols, 3 holdings, 1 row left out',
      notes: ['Line 3 of P.csv: an unclosed quote from here to the end of the file'],
    });
  });

  it('names the accounts an import took away and the files without a cost', () => {
    expect(positionsOutcome({ ...positions, accounts_removed: ['Roth IRA'], files_without_cost: ['P.csv'] })).toEqual({
      tone: 'warning',
      line: '⚠ Imported 2 symbols, 3 holdings',
      notes: ['No cost basis in P.csv: its gains are unknown', 'Holdings removed from Roth IRA: the imported files do not hold that account'],
    });
  });

  it('keeps a success green while naming a file it passed over', () => {
    // All duplicates is still a file that was read.
    expect(transactionsOutcome({ ...history, duplicates_skipped: 2 }).tone).toBe('success');
    expect(positionsOutcome({ ...positions, files_skipped: ['B.csv: the same export as A.csv, read once'] })).toEqual({
      tone: 'success',
      line: '✓ Imported 2 symbols, 3 holdings',
      notes: ['Nothing read from B.csv: the same export as A.csv, read once'],
    });
  });
});
