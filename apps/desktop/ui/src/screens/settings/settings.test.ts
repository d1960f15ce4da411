import { describe, expect, it } from 'vitest';
import { transactionsSummaryLine } from '../../importOutcome';
import { firstPath, resetCategoriesQuestion, resetOutcomeText } from './settings';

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
  amount_read: 0,
  amount_skipped: 0,
  rows_noted: [],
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

describe('resetOutcomeText', () => {
  it.each([
    ['Reset 0 symbol categories to NULL. Ready for re-enrichment.', 'No symbol had a category, so nothing was reset.'],
    ['Reset 1 symbol categories to NULL. Ready for re-enrichment.', 'Reset the categories of 1 symbol: they are uncategorized until a lookup file or Structure gives them one.'],
    ['Reset 12 symbol categories to NULL. Ready for re-enrichment.', 'Reset the categories of 12 symbols: they are uncategorized until a lookup file or Structure gives them one.'],
    ['something else', 'something else'],
  ])('%s', (answer, said) => expect(resetOutcomeText(answer)).toBe(said));
});

describe('resetCategoriesQuestion', () => {
  const row = (category: string, pending = false) => ({ category, pending });
  it.each([
    [
      [row('Equity'), row('Bonds'), row('Equity'), row(''), row('Unknown'), row('Cash', true)],
      "3 holdings lose their category: Equity (2), Bonds (1). Symbols you no longer hold lose theirs too; you'll need to re-run enrichment after.",
    ],
    [[row('ETF - U.S. Equity')], '1 holding loses its category: ETF - U.S. Equity (1).'],
    [[row('')], 'None of your holdings has a category now.'],
    [['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'].map((c) => row(c)), 'A (1), B (1), C (1), D (1), E (1), F (1), 2 more.'],
  ])('names what goes', (rows, start) => expect(resetCategoriesQuestion(rows)).toContain(start));
});
