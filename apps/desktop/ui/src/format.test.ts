import { describe, expect, it } from 'vitest';
import {
  compactMoney,
  formatDollars,
  formatDollarsCents,
  formatPlainCents,
  formatGain,
  formatFileMoney,
  formatMoney,
  countText,
  formatMoneyShort,
  formatMoneyTick,
  formatPercent,
  formatShortDate,
  formatSignedDollars,
  formatSignedPercent,
  groupedNumber,
  localeDateText,
  localeDateTimeText,
  isUncategorized,
  percentOf,
  sharesOf,
  withTrueMinus,
  sampleEvenly,
  chartTextScale,
} from './format';

describe('money formats', () => {
  it.each([
    [2_345_678, '$2.35M'],
    [45_600, '$46k'],
    [512.4, '$512'],
    [999.6, '$1k'],
    [999_600, '$1.00M'],
    [1_000, '$1k'],
    [-512.4, '−$512'],
    [-45_600, '−$46k'],
    [-0.3, '$0'],
  ])('formatMoneyShort(%s) = %s', (x, want) => expect(formatMoneyShort(x)).toBe(want));

  it.each([
    [1_250_000, '+$1.25M'],
    [-12_400, '−$12k'],
    [80, '+$80'],
    [0, '+$0'],
    [-0.3, '+$0'],
  ])('formatMoneyShort(%s, signed) = %s', (x, want) => expect(formatMoneyShort(x, { signed: true })).toBe(want));

  it.each([
    [2_500_000, { millions: 1, thousands: 0 }, '$2.5M'],
    [2_500_000, { millions: 2, thousands: 2 }, '$2.50M'],
    [45_600, { millions: 1, thousands: 0 }, '$46k'],
    [45_600, { millions: 2, thousands: 2 }, '$45.60k'],
    [512.4, { millions: 2, thousands: 2 }, '$512'],
    [-512.4, { millions: 2, thousands: 2 }, '−$512'],
  ])('formatMoneyTick(%s, %o) = %s', (x, decimals, want) => expect(formatMoneyTick(x, decimals)).toBe(want));

  // an exported file's money: what a spreadsheet reads back, the minus in ASCII
  it.each([
    [1_234.5, false, '$1,234.50'],
    [-7.5, false, '-$7.50'],
    [1_234.5, true, '+$1,234.50'],
    [-1_234.5, true, '-$1,234.50'],
    [-0.001, true, '+$0.00'],
  ])('formatFileMoney(%s, signed %s) = %s', (x, signed, want) => expect(formatFileMoney(x, { signed })).toBe(want));

  it.each([
    [12_345_678, '$12.3M', '$12,345,678'],
    [-1_500_000, '−$1.50M', '−$1,500,000'],
    [9_999_999, '$10.00M', '$9,999,999'],
    [10_000_000, '$10.0M', '$10,000,000'],
    [287_540_000, '$287.5M', '$287,540,000'],
    [999_940_000, '$999.9M', '$999,940,000'],
    [999_950_000, '$1.00B', '$999,950,000'],
    [2_281_300_000, '$2.28B', '$2,281,300,000'],
    [-1_234_567_000_000, '−$1,234.57B', '−$1,234,567,000,000'],
    [-42.5, '−$43', '−$43'],
    [-0.4, '$0', '$0'],
    [-0.6, '−$1', '−$1'],
  ])('compactMoney(%s)', (x, display, full) => expect(compactMoney(x)).toEqual({ display, full }));

  it.each([
    [1, 3, '33.3'],
    [5, 0, '0.0'],
    [5, null, '0.0'],
    [5, undefined, '0.0'],
  ])('percentOf(%s, %s) = %s', (part, whole, want) => expect(percentOf(part, whole)).toBe(want));

  it.each([
    ['-2.30%', '−2.30%'],
    ['+1.00%', '+1.00%'],
    ['--', '--'],
    ['−$24.15', '−$24.15'],
  ])('withTrueMinus(%s) = %s', (text, want) => expect(withTrueMinus(text)).toBe(want));

  it.each([
    // thirds: one by one they read 33.3 three times, 99.9 together
    [[1, 1, 1], 3, [33.4, 33.3, 33.3]],
    // shares above 100 and a negative pending line: still 100.0 together
    [[8320.17, 8320.17, 8320.16, -250], 24710.5, [33.7, 33.7, 33.6, -1.0]],
    // parts that are not the whole add up to their own rounded share
    [[1, 1], 3, [33.4, 33.3]],
    [[5], 0, [0]],
  ])('sharesOf(%j, %s) = %j', (parts, whole, want) => {
    expect(sharesOf(parts, whole)).toEqual(want);
  });
});

describe('portfolio figures', () => {
  it.each([
    [() => formatDollars(1_234_567.8, 'en-US'), '$1,234,568'],
    [() => formatDollars(1_234_567.8, 'de-DE'), '$1.234.568'],
    [() => formatDollars(-12_705.2, 'en-US'), '−$12,705'],
    [() => formatDollars(-0.4, 'en-US'), '$0'],
    [() => formatDollarsCents(1_234.5, 'en-US'), '$1,234.50'],
    [() => formatPlainCents(1_234.5), '1234.50'],
    [() => formatDollarsCents(10_000, 'en-US'), '$10,000.00'],
    [() => formatDollarsCents(-7.5, 'en-US'), '−$7.50'],
    [() => formatDollarsCents(-0.004, 'en-US'), '$0.00'],
    [() => formatSignedDollars(-1_234.4, 'en-US'), '−$1,234'],
    [() => formatSignedDollars(154, 'en-US'), '+$154'],
    [() => formatMoney(-1_234.5, { cents: true, signed: true, locale: 'de-DE' }), '−$1.234,50'],
    [() => formatSignedDollars(0, 'en-US'), '+$0'],
    [() => formatSignedPercent(-3.456), '−3.46%'],
    [() => formatSignedPercent(0), '+0.00%'],
    [() => formatSignedPercent(-12.34, 1), '−12.3%'],
    [() => formatPercent(-2.56), '−2.6%'],
    [() => formatPercent(51.28), '51.3%'],
    // a percent that rounds to zero carries no sign of its own
    [() => formatPercent(-0.001, 2), '0.00%'],
    [() => formatPercent(-0.04), '0.0%'],
    [() => formatSignedPercent(-0.001), '+0.00%'],
  ])('%#', (format, want) => expect(format()).toBe(want));
});

describe('a gain with its percent', () => {
  it.each([
    [1_234.4, 5, '+$1,234 (+5.00%)'],
    [-50, -2.444, '−$50 (−2.44%)'],
    // a cash position: known to be nothing, read as the account table reads it
    [0, 0, '$0.00'],
    [0.3, 0.01, '+$0 (+0.01%)'],
    [154, null, '+$154'],
    // No cost, so no gain: unknown, never a gain of nothing.
    [null, null, '--'],
    [null, 0, '--'],
  ])('%s, %s: %s', (gain, percent, want) => expect(formatGain(gain, percent, 'en-US')).toBe(want));
});

it.each([
  [0, '0 accounts'],
  [1, '1 account'],
  [2, '2 accounts'],
])('countText(%s)', (n, want) => expect(countText(n, 'account')).toBe(want));

describe('formatShortDate', () => {
  it('reads the date as local midnight, west of UTC too', () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('America/Los_Angeles');
    expect(formatShortDate('2024-03-05', 'en-US')).toBe('Mar 5');
    expect(formatShortDate('2024-01-01', 'en-US')).toBe('Jan 1');
  });
});

describe('localeDateText', () => {
  const dates = [new Date(2024, 2, 5), new Date(1999, 11, 31, 23, 59), new Date(NaN)];
  const optionSets: Intl.DateTimeFormatOptions[] = [
    { month: 'short', day: 'numeric' },
    { month: 'short', day: 'numeric', year: 'numeric' },
  ];
  it.each([undefined, 'en-US', 'de-DE'])('is toLocaleDateString to the byte, locale %s', (locale) => {
    for (const options of optionSets) {
      for (const date of dates) expect(localeDateText(date, options, locale)).toBe(date.toLocaleDateString(locale, options));
    }
  });

  it.each([undefined, 'en-US', 'de-DE'])('localeDateTimeText is toLocaleString to the byte, locale %s', (locale) => {
    for (const date of dates) expect(localeDateTimeText(date, locale)).toBe(date.toLocaleString(locale));
  });
});

describe('US English by hand', () => {
  // Values of every size, with the halves and near-halves where rounding can go wrong.
  const sample = (seed: number) => {
    let state = seed;
    const next = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
    return Array.from({ length: 4000 }, (_, i) => {
      const scale = 10 ** Math.floor(next() * 30 - 12);
      const x = (next() - 0.5) * scale;
      if (i % 4 === 1) return Math.round(x * 100) / 100 + 0.005;
      if (i % 4 === 2) return Math.round(x * 10000) / 10000;
      return x;
    });
  };
  const edges = [0.5, 1.5, 0.125, 0.0049999, 9.995, 99.9999, 999_999.995, 1e21, 1.5e22, 123e-9, 5e-324, 1.7976931348623157e308, -0.001, -0.5];

  it('writes what Intl writes, digits from none to four', () => {
    // One formatter each: making one is most of what a comparison costs.
    const forms = ([[0, 0], [2, 0], [2, 2], [4, 0], [4, 2]] as const).map(([max, min]) => ({
      max,
      min,
      intl: new Intl.NumberFormat('en-US', { minimumFractionDigits: min, maximumFractionDigits: max }),
    }));
    for (const x of [...edges, ...sample(7)]) {
      for (const { max, min, intl } of forms) expect(groupedNumber(x, max, 'en-US', min)).toBe(intl.format(x));
    }
  });

  it('writes dates as Intl does over every day of two years', () => {
    const day = new Date(2023, 0, 1);
    const options: Intl.DateTimeFormatOptions[] = [{ month: 'short', day: 'numeric' }, { month: 'short', day: 'numeric', year: 'numeric' }];
    const formats = options.map((o) => ({ o, intl: new Intl.DateTimeFormat('en-US', o) }));
    for (let i = 0; i < 731; i++, day.setDate(day.getDate() + 1)) {
      for (const { o, intl } of formats) expect(localeDateText(day, o, 'en-US')).toBe(intl.format(day));
    }
  });
});

describe('helpers', () => {
  it('sampleEvenly keeps short lists and spreads long ones over first to last', () => {
    const nine = Array.from({ length: 9 }, (_, i) => i);
    expect(sampleEvenly(nine)).toEqual(nine);
    expect(sampleEvenly(Array.from({ length: 11 }, (_, i) => i))).toEqual([0, 1, 2, 3, 4, 6, 7, 8, 9, 10]);
  });

  it.each([
    [null, true],
    [undefined, true],
    ['', true],
    ['   ', true],
    [' Unknown ', true],
    ['unknown', false],
    ['Fixed Income', false],
  ])('isUncategorized(%j) = %s', (value, want) => expect(isUncategorized(value)).toBe(want));

  it('chartTextScale falls back to 1', () => {
    expect([chartTextScale('compact'), chartTextScale('comfortable'), chartTextScale('huge')]).toEqual([0.875, 1.125, 1]);
  });
});

describe('groupedNumber', () => {
  const values = [
    0, -0, 0.5, 1.005, 2.5, -2.5, 999.995, -1234.5678, 12_345_678.901_234, 1e21, 1e-7, Number.MAX_SAFE_INTEGER, NaN, Infinity,
    -Infinity,
  ];
  const locales = [undefined, 'en-US', 'de-DE', 'fr-FR', 'hi-IN'];
  // The digit sets the screens use: [max, min].
  const digitSets = [[0, 0], [2, 0], [4, 0], [2, 2]] as const;
  const cases = locales.flatMap((locale) => digitSets.map(([max, min]) => [locale ?? 'default', locale, max, min] as const));

  it.each(cases)('is toLocaleString to the byte, %s locale, at most %i and at least %i decimals', (_, locale, max, min) => {
    // Twice: a kept formatter must not carry anything from one value to the next.
    for (let round = 0; round < 2; round++) {
      for (const x of values) {
        expect(groupedNumber(x, max, locale, min)).toBe(x.toLocaleString(locale, { minimumFractionDigits: min, maximumFractionDigits: max }));
      }
    }
  });
});
