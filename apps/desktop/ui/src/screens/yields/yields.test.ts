import { describe, expect, it } from 'vitest';
import { holdingRow } from '../../../test/holdingFixture';
import { bondType, marketDataUpdate, nextYieldsSort, parseEditValue, sortYields, storedEditText, yieldSummary, editProblem } from './yields';

const holdings = [
  holdingRow({ symbol: 'VTI', totalValue: 10_000, yield_12_month_trailing: 1.5, yield_30_day_sec: 1.3, estimatedAnnualIncome_high: 130 }),
  holdingRow({ symbol: 'BND', totalValue: 5_000, yield_12_month_trailing: 3, yield_30_day_sec: 3.4, estimatedAnnualIncome_high: 170, category: 'Bond' }),
  holdingRow({ symbol: 'SGOV', totalValue: 3_000, yield_12_month_trailing: 5, yield_30_day_sec: 5, estimatedAnnualIncome_high: 150, category: 'Treasuries' }),
  // a 30-day yield without a 12-month one: its income counts, so it is yielding
  holdingRow({ symbol: 'AMZN', totalValue: 2_000, yield_12_month_trailing: 0, yield_30_day_sec: 2, estimatedAnnualIncome_high: 40, category: 'Treasury Bill' }),
  // a 12-month yield without an income: not yielding
  holdingRow({ symbol: 'AAPL', totalValue: 1_000, yield_12_month_trailing: 0.5 }),
  holdingRow({ symbol: 'NEG', totalValue: 500, yield_12_month_trailing: -1, category: 'Municipal Bond Fund' }),
];

describe('yield summary', () => {
  it('counts as yielding the holdings with an income, every figure from the 30-day SEC yield the income is computed from', () => {
    const s = yieldSummary(holdings, 21_500);
    expect(s).toMatchObject({
      yieldingSymbolsCount: 4,
      nonYieldingSymbols: ['AAPL', 'NEG'],
      totalAnnualIncome: 490,
      yieldingAssetsValue: 20_000,
      nonYieldingAssetsValue: 1_500,
      weightedAvgYield: 2.45,
    });
    expect(s.yieldingAssetsPercent).toBeCloseTo((20_000 / 21_500) * 100);
    expect(s.totalPortfolioYield).toBeCloseTo((490 / 21_500) * 100);
  });

  it('reads the income as unknown, not as none, while no holding has a 30-day SEC yield', () => {
    const unyielded = [holdingRow({ symbol: 'VTI', totalValue: 10_000, yield_12_month_trailing: 1.5 })];
    expect(yieldSummary(unyielded, 10_000)).toMatchObject({ totalAnnualIncome: null, yieldingSymbolsCount: 0 });
  });

  it('groups bonds by type, largest first', () => {
    const s = yieldSummary(holdings, 21_500);
    expect(s.bondBreakdown).toEqual([
      { type: 'Bond', value: 5_000, symbolList: 'BND' },
      { type: 'Treasuries', value: 3_000, symbolList: 'SGOV' },
      { type: 'Municipal Bond', value: 500, symbolList: 'NEG' },
    ]);
    expect(s.totalBondPrincipal).toBe(8_500);
  });

  it.each([
    ['US Treasuries', 'Treasuries'],
    ['Municipal Bond', 'Municipal Bond'],
    ['Bond Index', 'Bond'],
    ['Treasury Bill', null],
    ['bond', null],
  ])('%s is %s', (category, type) => {
    expect(bondType(category)).toBe(type);
  });

  it('is all zero for no holdings', () => {
    expect(yieldSummary([], 0)).toMatchObject({ yieldingAssetsPercent: 0, weightedAvgYield: 0, totalPortfolioYield: 0, bondBreakdown: [] });
  });
});

describe('yields table', () => {
  it('sorts A to Z, then Z to A, then value largest first; ties keep the list order', () => {
    let sort = nextYieldsSort({ key: 'yield', dir: 'desc' }, 'symbol');
    expect(sortYields(holdings, sort).map((h) => h.symbol)[0]).toBe('AAPL');
    sort = nextYieldsSort(sort, 'symbol');
    expect(sortYields(holdings, sort).map((h) => h.symbol)[0]).toBe('VTI');
    sort = nextYieldsSort(sort, 'value');
    expect(sort).toEqual({ key: 'value', dir: 'desc' });
    expect(sortYields(holdings, { key: 'yield', dir: 'asc' }).map((h) => h.symbol).slice(0, 3)).toEqual(['NEG', 'AMZN', 'AAPL']);
  });

  it.each([
    [12.3, '12.30'],
    [0, ''],
    [null, ''],
  ])('stored %s starts as "%s"', (value, text) => {
    expect(storedEditText(value)).toBe(text);
  });

  it('reads an empty field as no value and refuses text that is no number', () => {
    expect(parseEditValue('')).toEqual({ value: null });
    expect(parseEditValue('4.25')).toEqual({ value: 4.25 });
    expect(parseEditValue('abc')).toBeNull();
  });

  it('writes a typed 12-month yield into both yield fields', () => {
    expect(marketDataUpdate('BND', 'yield_12_month_trailing', 4.25)).toEqual({ symbol: 'BND', trailing_yield: 4.25, yield_30_day_sec: 4.25 });
    expect(marketDataUpdate('BND', 'trailing_pe', null)).toEqual({ symbol: 'BND', trailing_pe: null });
  });
});

describe('editProblem', () => {
  it.each([
    ['yield_12_month_trailing', -5, 'A yield cannot be below 0 %. Enter 0 or more, or clear the field.'],
    ['yield_12_month_trailing', 99_999, 'Enter the yield in percent, from 0 to 100 (3.5 for a yield of 3.5 %).'],
    ['yield_12_month_trailing', 100, null],
    ['yield_12_month_trailing', 0, null],
    ['yield_12_month_trailing', null, null],
    ['trailing_pe', -40, null],
    ['trailing_pe', 1e12, 'Enter a price-to-earnings ratio from -10,000 to 10,000.'],
  ] as const)('%s %s', (field, value, problem) => expect(editProblem(field, value)).toBe(problem));
});
