import { describe, expect, it } from 'vitest';
import { accountRow, holdingRow } from '../../../test/holdingFixture';
import type { CashLikeHolding, PortfolioSymbolRow } from '../../records';
import { cashLikeSummary, isRetirementAccount, moveHighlight, pickerCandidates, pickerEmptyText } from './cashlike';

const holdings = [
  holdingRow({
    symbol: 'SPAXX',
    description: 'Government Money Market',
    category: 'Money Market',
    totalValue: 30_000,
    yield_12_month_trailing: 4,
    yield_30_day_sec: 5,
    estimatedAnnualIncome_low: 1_200,
    estimatedAnnualIncome_high: 1_500,
    rows: [accountRow('Rollover IRA', 20_000.004), accountRow('Joint', 10_000)],
  }),
  holdingRow({
    symbol: 'VTEB',
    description: 'Tax-Exempt Bond',
    category: 'Municipal Bond',
    totalValue: 10_000,
    yield_12_month_trailing: 2,
    yield_30_day_sec: 3,
    rows: [accountRow('my ira', 10_000)],
  }),
  holdingRow({ symbol: 'fdlxx', description: 'lower-case fund', category: 'money market', totalValue: 5_000 }),
  holdingRow({ symbol: 'VTI', description: 'Total Market', category: 'Equity', totalValue: 50_000 }),
];

// What the back end answers for these holdings: SPAXX by its category and
// the user's list, VTEB by its category.
const cashLike: CashLikeHolding[] = [
  { symbol: 'SPAXX', keyword_match: true, user_included: true },
  { symbol: 'VTEB', keyword_match: true, user_included: false },
];

describe('account kinds', () => {
  it.each([
    ['Rollover IRA', true],
    ['Company 401k', true],
    ['Roth IRA', true],
    ['my ira', false],
    ['Joint', false],
  ])('%s is retirement: %s', (account, expected) => {
    expect(isRetirementAccount(account)).toBe(expected);
  });
});

describe('cash-like summary', () => {
  it('splits by account kind and weighs the yields by value', () => {
    const s = cashLikeSummary(holdings, cashLike);
    expect(s.symbols.map((e) => e.symbol)).toEqual(['SPAXX', 'VTEB']);
    expect(s.symbols[0]).toMatchObject({ taxAdvantaged: 20_000.004, taxable: 10_000, total: 30_000, isKeywordMatch: true, isUserIncluded: true });
    expect(s.symbols[1]).toMatchObject({ taxable: 10_000, taxAdvantaged: 0, isMuni: true, isUserIncluded: false });
    expect(s).toMatchObject({ totalCashLike: 40_000, muniTotal: 10_000, livingExpenseReady: 30_000, totalAnnualIncome12m: 1_200 });
    expect(s.weightedAvgYield12m).toBeCloseTo(3.5);
    expect(s.weightedAvgYield30day).toBeCloseTo(4.5);
  });

  it('weighs only the yields that are known, and writes none for the unknown', () => {
    // VTEB without a 30-day SEC yield: the 30-day figures are SPAXX's alone.
    const unknown30 = holdings.map((h) => (h.symbol === 'VTEB' ? { ...h, yield_30_day_sec: null } : h));
    const s = cashLikeSummary(unknown30, cashLike);
    expect(s.symbols[1]).toMatchObject({ yield30day: null, annualIncome30day: null, yield12m: 2 });
    expect(s.weightedAvgYield30day).toBeCloseTo(5);
    expect(s.totalAnnualIncome30day).toBe(1_500);
    const none = cashLikeSummary([{ ...(holdings[0] as PortfolioSymbolRow), yield_12_month_trailing: null, yield_30_day_sec: null }], cashLike);
    expect(none).toMatchObject({ weightedAvgYield12m: null, weightedAvgYield30day: null, totalAnnualIncome12m: null, totalAnnualIncome30day: null });
  });

  it('lists only what the back end names, by the reasons it gives, whatever the category says', () => {
    const s = cashLikeSummary(holdings, [
      { symbol: 'VTI', keyword_match: false, user_included: true },
      { symbol: 'GONE', keyword_match: true, user_included: false },
    ]);
    expect(s.symbols.map((e) => [e.symbol, e.isKeywordMatch, e.isUserIncluded])).toEqual([['VTI', false, true]]);
    expect(s.totalCashLike).toBe(50_000);
  });

  it('is all zero without holdings', () => {
    expect(cashLikeSummary([], cashLike)).toMatchObject({ symbols: [], totalCashLike: 0, weightedAvgYield12m: null });
  });

  it('offers only holdings outside the table, filtered by symbol or description', () => {
    const s = cashLikeSummary(holdings, cashLike);
    expect(pickerCandidates(holdings, s, '').map((h) => h.symbol)).toEqual(['fdlxx', 'VTI']);
    expect(pickerCandidates(holdings, s, 'total').map((h) => h.symbol)).toEqual(['VTI']);
    expect(pickerCandidates(holdings, s, 'zzz')).toEqual([]);
  });

  it('says a searched symbol is in the table already rather than that there is none', () => {
    const s = cashLikeSummary(holdings, cashLike);
    expect(pickerEmptyText(s, 'spax')).toBe('Already in the table: SPAXX');
    expect(pickerEmptyText(s, 'ZZZ')).toBe('No symbols found');
  });

  it('keeps the highlight inside the list', () => {
    expect(moveHighlight(0, 'ArrowUp', 3)).toBe(0);
    expect(moveHighlight(2, 'ArrowDown', 3)).toBe(2);
    expect(moveHighlight(0, 'ArrowDown', 0)).toBe(0);
  });
});
