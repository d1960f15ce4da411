import { describe, expect, it } from 'vitest';
import { accountRow, holdingRow } from '../../test/holdingFixture';
import { csvField, exportFileName, gainLossText, holdingsCsv } from './exportCsv';

describe('holdings CSV', () => {
  it.each([
    ['plain', 'plain'],
    ['Fund, Inc', '"Fund, Inc"'],
    ['The "Best" Fund', '"The ""Best"" Fund"'],
    ['two\nlines', '"two\nlines"'],
  ])('%s is written %s', (text, field) => {
    expect(csvField(text)).toBe(field);
  });

  it.each([
    [['+$100.50', '-$30.25'], '+$70.25'],
    [['--', '--'], '$0.00'],
    [['$0.00'], '$0.00'],
    [['-$1,200.00'], '-$1,200.00'],
  ])('gains %o sum to %s', (gains, text) => {
    expect(gainLossText({ rows: gains.map((g, i) => accountRow(`A${i}`, 0, g)), totalGainLoss: 0 })).toBe(text);
  });

  it('leaves the gain of a holding without a cost unknown', () => {
    expect(gainLossText({ rows: [accountRow('IRA', 0, '--')], totalGainLoss: null })).toBe('--');
  });

  it('writes a header and one line per holding, without a final line break', () => {
    const csv = holdingsCsv([
      holdingRow({
        symbol: 'VTI',
        description: 'Vanguard, Total',
        category: 'Equity',
        totalValue: 1234567.891,
        rows: [accountRow('Joint', 0, '+$1.00'), accountRow('IRA', 0, '--')],
      }),
    ]);
    expect(csv).toBe('Symbol,Description,Category,Accounts,Gain/Loss,Value\nVTI,"Vanguard, Total",Equity,"Joint, IRA",+$1.00,"$1,234,567.89"');
    expect(holdingsCsv([])).toBe('Symbol,Description,Category,Accounts,Gain/Loss,Value');
  });

  it('writes the pending line and a short position with their minus, so the values add up to the total', () => {
    const csv = holdingsCsv([
      holdingRow({ symbol: 'VTI', totalValue: 1000, rows: [accountRow('IRA', 1000, '$0.00')] }),
      holdingRow({ symbol: 'SHRT', totalValue: -80, totalGainLoss: null, rows: [accountRow('IRA', -80)] }),
      holdingRow({ symbol: 'Pending Activity', totalValue: -120, totalGainLoss: null, pending: true, rows: [accountRow('IRA', -120)] }),
    ]);
    expect(csv.split('\n').slice(1)).toEqual(['VTI,,,IRA,$0.00,"$1,000.00"', 'SHRT,,,IRA,--,-$80.00', 'Pending Activity,,,IRA,--,-$120.00']);
  });

  it('names the file by the UTC date', () => {
    // 23:30 in Los Angeles is already the next day in UTC.
    expect(exportFileName(new Date('2024-05-02T06:30:00Z'))).toBe('portfolio-export-2024-05-02.csv');
  });
});
