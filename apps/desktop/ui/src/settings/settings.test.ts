import { describe, expect, it } from 'vitest';
import { firstPath, transactionsSummaryLine } from './settings';

const result = {
  total_transactions_imported: 10,
  duplicates_skipped: 0,
  accounts_processed: [] as string[],
  symbols_found: [] as string[],
  import_date: '2024-05-01',
  flows_imported: 0,
  flows_duplicates_skipped: 0,
  rows_read: 10,
  rows_skipped: 0,
  skipped_rows: [],
  files_skipped: [] as string[],
};

describe('transactions summary line', () => {
  it.each([
    [{}, '✓ Imported 10 transactions'],
    [
      { duplicates_skipped: 2, accounts_processed: ['Z1'], symbols_found: ['A', 'B', 'C'] },
      '✓ Imported 10 transactions (2 duplicates skipped) from 1 account | 3 symbols',
    ],
    [{ accounts_processed: ['Z1', 'Z2'], symbols_found: ['A'], flows_imported: 1 }, '✓ Imported 10 transactions from 2 accounts | 1 symbol | 1 external flow'],
    [{ flows_imported: 3, flows_duplicates_skipped: 1 }, '✓ Imported 10 transactions | 3 external flows (1 flow dupe skipped)'],
    [{ flows_duplicates_skipped: 2 }, '✓ Imported 10 transactions (2 flow dupes skipped)'],
  ])('%o', (patch, line) => {
    expect(transactionsSummaryLine({ ...result, ...patch })).toBe(line);
  });
});

describe('dialog answers', () => {
  it.each([
    [null, null],
    ['/a.db', '/a.db'],
    [['/a.db', '/b.db'], '/a.db'],
    [[], null],
  ])('%o gives %o', (answer, path) => {
    expect(firstPath(answer)).toBe(path);
  });
});
