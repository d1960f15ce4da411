import { describe, expect, it } from 'vitest';
import { positionsOutcome, transactionsOutcome } from './importOutcome';
import type { KeptAccount, ReplacedDownload } from './records';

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
  amount_read: 0,
  amount_skipped: 0,
  rows_noted: [],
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
  amount_read: 0,
  amount_skipped: 0,
  rows_noted: [],
  files_skipped: [] as string[],
  files_without_cost: [] as string[],
  downloads_replaced: [] as ReplacedDownload[],
  accounts_kept: [] as KeptAccount[],
};

const reinvestment = {
  file: 'History_for_Account_T1.csv',
  line: 4,
  row: '06/14/2024, REINVESTMENT, VTI',
  reason: 'a reinvestment of a dividend, which is not read as a trade',
  amount: -8.2,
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
        'Line 4 of History_for_Account_T1.csv (06/14/2024, REINVESTMENT, VTI): a reinvestment of a dividend, which is not read as a trade (−$8.20)',
        '2 more rows left out',
      ],
    });
    const unclosed = { file: 'P.csv', line: 3, row: '', reason: 'an unclosed quote from here to the end of the file', amount: null };
    expect(positionsOutcome({ ...positions, rows_skipped: 1, skipped_rows: [unclosed] })).toEqual({
      tone: 'warning',
      line: '⚠ Imported 2 symbols, 3 holdings, 1 row left out',
      notes: ['Line 3 of P.csv: an unclosed quote from here to the end of the file'],
    });
  });

  it('says how much money the rows left out hold, and names the rows read with a field unknown', () => {
    const noSymbol = { file: 'P.csv', line: 5, row: 'Individual', reason: 'no symbol', amount: 5000 };
    const gain = { file: 'P.csv', line: 6, row: 'Individual, IBM', reason: "the gain 'x' is not a number, read as unknown", amount: 1025.85 };
    expect(positionsOutcome({ ...positions, rows_skipped: 1, skipped_rows: [noSymbol], amount_skipped: 5000, rows_noted: [gain] })).toEqual({
      tone: 'warning',
      line: '⚠ Imported 2 symbols, 3 holdings, 1 row left out ($5,000.00)',
      notes: [
        'Line 5 of P.csv (Individual): no symbol ($5,000.00)',
        "Read with a field unknown: Line 6 of P.csv (Individual, IBM): the gain 'x' is not a number, read as unknown ($1,025.85)",
      ],
    });
  });

  it('says which download gives each account and which accounts it kept, and names the files without a cost', () => {
    const replaced = [
      { file: 'A.csv', account: 'Individual', date: '2026-12-17', by: 'B.csv', same_moment: false },
      { file: 'C.csv', account: 'Roth IRA', date: '2026-12-17', by: 'D.csv', same_moment: true },
    ];
    const kept = [{ account: 'HSA', date: '2026-12-16', file: 'E.csv' }];
    expect(positionsOutcome({ ...positions, downloads_replaced: replaced, accounts_kept: kept, files_without_cost: ['P.csv'] })).toEqual({
      tone: 'success',
      line: '✓ Imported 2 symbols, 3 holdings',
      notes: [
        'No cost basis in P.csv: its gains are unknown',
        'Replaced A.csv for Individual of 2026-12-17: B.csv is a later download',
        'Replaced C.csv for Roth IRA of 2026-12-17: D.csv was downloaded at the same moment and goes first',
        'Kept HSA as of 2026-12-16 (E.csv): the imported files do not hold it',
      ],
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
