import { describe, expect, it } from 'vitest';
import { holdingRow } from '../../../test/holdingFixture';
import { annualIncome } from '../../income';
import { bondType, marketDataUpdate, nextYieldsSort, parseEditValue, sortYields, storedEditText, yieldSummary } from './yields';

// The income fields as the back end fills them: from the 30-day SEC yield
// (high) and from the 12-month yield (low), 0 where that yield is missing.
const holdings = [
  holdingRow({ symbol: 'VTI', totalValue: 10_000, yield_12_month_trailing: 1.5, yield_30_day_sec: 1.3, estimatedAnnualIncome_high: 130, estimatedAnnualIncome_low: 150 }),
  holdingRow({ symbol: 'BND', totalValue: 5_000, yield_12_month_trailing: 3, yield_30_day_sec: 3.4, estimatedAnnualIncome_high: 170, estimatedAnnualIncome_low: 150, category: 'Bond' }),
  holdingRow({ symbol: 'SGOV', totalValue: 3_000, yield_12_month_trailing: 5, yield_30_day_sec: 5, estimatedAnnualIncome_high: 150, estimatedAnnualIncome_low: 150, category: 'Treasuries' }),
  // a 12-month yield without a 30-day SEC one: its income is known from it
  holdingRow({ symbol: 'FUND', totalValue: 2_000, yield_12_month_trailing: 3.1, estimatedAnnualIncome_low: 62, category: 'Treasury Bill' }),
  // a known yield of nothing
  holdingRow({ symbol: 'AAPL', totalValue: 1_000, yield_12_month_trailing: 0, yield_30_day_sec: 0 }),
  // no yield known: no income figure, and no zero either
  holdingRow({ symbol: 'NEW', totalValue: 500, category: 'Municipal Bond Fund' }),
];

describe('yield summary', () => {
  // 21,500 of holdings and a pending line of −250.
  const s = yieldSummary(holdings, -250, 21_250);

  it('takes each income from its 30-day SEC yield, else its 12-month yield, and only where one is known', () => {
    expect(s.yielding.symbols).toEqual(['BND', 'FUND', 'SGOV', 'VTI']);
    expect(s.nonYielding.symbols).toEqual(['AAPL']);
    expect(s.unknown.symbols).toEqual(['NEW']);
    expect(s.totalAnnualIncome).toBe(512);
    expect(s.weightedAvgYield).toBeCloseTo((512 / 20_000) * 100, 9);
    // The unknown weighs nothing: the yield is of the 21,000 whose yield is known.
    expect(s.knownYield).toBeCloseTo((512 / 21_000) * 100, 9);
  });

  it('makes up the total with the unknown and the pending line, the shares rounded once', () => {
    const groups = [s.yielding, s.nonYielding, s.unknown, s.pending];
    expect(groups.reduce((sum, g) => sum + g.value, 0)).toBe(21_250);
    expect(groups.map((g) => g.percent)).toEqual([94.1, 4.7, 2.4, -1.2]);
    expect(groups.reduce((sum, g) => sum + g.percent * 10, 0)).toBe(1000);
  });

  it('reads the income as unknown, not as none, while no holding has a yield', () => {
    const unknown = yieldSummary([holdingRow({ symbol: 'VTI', totalValue: 10_000 })], 0, 10_000);
    expect(unknown).toMatchObject({ totalAnnualIncome: null, weightedAvgYield: null, knownYield: null });
    expect(unknown.nonYielding.symbols).toEqual([]);
    expect(annualIncome(holdingRow({ symbol: 'VTI', totalValue: 10_000 }))).toBeNull();
  });

  it('groups bonds by type, largest first', () => {
    expect(s.bondBreakdown).toEqual([
      { type: 'Bond', value: 5_000, symbolList: 'BND' },
      { type: 'Treasuries', value: 3_000, symbolList: 'SGOV' },
      { type: 'Municipal Bond', value: 500, symbolList: 'NEW' },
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
    expect(yieldSummary([], 0, 0)).toMatchObject({ yielding: { value: 0, percent: 0 }, weightedAvgYield: null, bondBreakdown: [] });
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
    expect(sortYields(holdings, { key: 'yield', dir: 'asc' }).map((h) => h.symbol).slice(0, 3)).toEqual(['AAPL', 'NEW', 'VTI']);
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

  it('writes a typed figure into the field it names only, keeping the broker\'s 30-day SEC yield', () => {
    expect(marketDataUpdate('BND', 'yield_12_month_trailing', 4.25)).toEqual({ symbol: 'BND', trailing_yield: 4.25 });
    expect(marketDataUpdate('BND', 'trailing_pe', null)).toEqual({ symbol: 'BND', trailing_pe: null });
  });
});
