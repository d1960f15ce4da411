import { describe, expect, it } from 'vitest';
import type { PortfolioSymbolRow } from '../records';
import { classify, customTypesFrom, droppedCategoryText, isInType, mergeCustomTypes, renameReached } from './categoryText';
import { cashLikeTest, categoryBreakdown, categoryTree, mainCategoriesOf, splitCapital, uncategorizedHoldings } from './groupings';
import { categorySummaryMarkdown, summaryFileName } from './summaryExport';

const row = (account: string) => ({ account }) as PortfolioSymbolRow['rows'][number];
function holding(symbol: string, category: string, totalValue: number | null, accounts = 1): PortfolioSymbolRow {
  return {
    symbol,
    description: `${symbol} fund`,
    category,
    totalValue,
    rows: Array.from({ length: accounts }, (_, i) => row(`Acct ${i}`)),
  } as PortfolioSymbolRow;
}

const holdings = [
  holding('VTI', 'ETF - U.S. Equity', 5000, 3),
  holding('BND', 'Bond - Fixed Income', 2000),
  holding('FXAIX', 'U.S. Equity', 1000),
  holding('ODD', 'Unknown', 300),
  holding('SPAXX', '', 700),
];

describe('category text', () => {
  const mains = new Set(['U.S. Equity', 'Fixed Income', 'International Equity']);
  it.each([
    ['ETF - U.S. Equity', { main: 'U.S. Equity', type: 'ETF' }],
    ['  Fixed Income ', { main: 'Fixed Income', type: 'Unclassified' }],
    ['Unclassified - Fixed Income', { main: 'Fixed Income', type: 'Unclassified' }],
    // a separator whose remainder is no known main category is part of the name
    ['Tech - AI Platforms', { main: 'Tech - AI Platforms', type: 'Unclassified' }],
  ])('classify(%j)', (text, expected) => expect(classify(text, mains)).toEqual(expected));

  it.each([
    ['ETF - U.S. Equity', 'International Equity', null, 'ETF - International Equity'],
    ['U.S. Equity', 'International Equity', null, 'International Equity'],
    ['ETF - U.S. Equity', 'U.S. Equity', null, 'ETF - U.S. Equity'],
    [' U.S. Equity ', 'U.S. Equity', null, ' U.S. Equity '],
    ['', 'Fixed Income', 'Unclassified', 'Unclassified - Fixed Income'],
    ['ETF - U.S. Equity', 'Fixed Income', 'Bond', 'Bond - Fixed Income'],
  ])('a symbol with %j dropped on %j / %j gets %j', (current, category, type, expected) =>
    expect(droppedCategoryText(current, mains, category, type)).toBe(expected),
  );

  it('renaming the Unclassified type catches bare and explicitly unclassified texts', () => {
    const texts = ['Fixed Income', 'Unclassified - Fixed Income', ' Fixed Income ', 'Bond - Fixed Income', 'fixed income'];
    expect(texts.filter((t) => isInType(t, 'Fixed Income', 'Unclassified'))).toEqual(texts.slice(0, 3));
  });

  it('custom types skip the defaults and merge without repeats', () => {
    const found = customTypesFrom(['ETF - U.S. Equity', 'Dividend - U.S. Equity', 'Dividend - U.S. Equity', 'AI - Tech', null, 'Plain']);
    expect(found).toEqual({ 'U.S. Equity': ['Dividend'], Tech: ['AI'] });
    expect(mergeCustomTypes({ 'U.S. Equity': ['Growth', 'Dividend'] }, found)).toEqual({
      'U.S. Equity': ['Growth', 'Dividend'],
      Tech: ['AI'],
    });
  });
});

describe('holding groupings', () => {
  // The back end's answer: BND by its category, SPAXX on the user's list.
  const isCashLike = cashLikeTest([
    { symbol: 'BND', keyword_match: true, user_included: false },
    { symbol: 'SPAXX', keyword_match: false, user_included: true },
  ]);

  it('splits ballast as the back end names it, in value order', () => {
    const split = splitCapital([...holdings, holding('MM', 'Money Market', 50)], isCashLike);
    expect(split.ballastHoldings.map((h) => h.symbol)).toEqual(['BND', 'SPAXX']);
    expect(split.inMarketHoldings.map((h) => h.symbol)).toEqual(['VTI', 'FXAIX', 'ODD', 'MM']);
    expect([split.inMarketTotal, split.ballastTotal]).toEqual([6350, 2700]);
  });

  it('empty holdings give empty lists and zero totals', () => {
    expect(splitCapital([], isCashLike)).toEqual({ inMarketHoldings: [], ballastHoldings: [], pending: 0, inMarketTotal: 0, ballastTotal: 0 });
    expect(categoryTree([], new Set(), [], {}).size).toBe(0);
  });

  it('counts the pending line as in-market capital (no category), never as a holding', () => {
    const split = splitCapital(holdings, isCashLike, -250);
    expect(split.inMarketHoldings.map((h) => h.symbol)).toEqual(['VTI', 'FXAIX', 'ODD']);
    // 5000 + 1000 + 300 - 250 in the market; 2000 + 700 ballast; 8750 in all.
    expect([split.pending, split.inMarketTotal, split.ballastTotal]).toEqual([-250, 6050, 2700]);
  });

  it('breaks down by the text before the separator, then what has no category and the pending line, adding up to the total', () => {
    const breakdown = categoryBreakdown(holdings, -250);
    expect(breakdown).toEqual([
      { key: 'ETF', value: 5000, count: 1, kind: 'category' },
      { key: 'Bond', value: 2000, count: 1, kind: 'category' },
      { key: 'U.S. Equity', value: 1000, count: 1, kind: 'category' },
      { key: 'Uncategorized', value: 1000, count: 2, kind: 'uncategorized' },
      { key: 'Pending Activity', value: -250, count: 0, kind: 'pending' },
    ]);
    const split = splitCapital(holdings, isCashLike, -250);
    expect(breakdown.reduce((s, b) => s + b.value, 0)).toBe(split.inMarketTotal + split.ballastTotal);
    // Categories of equal value stand by name, whatever order they came in.
    const zero = (symbol: string, category: string) => ({ symbol, description: '', category, totalValue: 0, rows: [] });
    const keys = (list: ReturnType<typeof zero>[]) => categoryBreakdown(list).map((b) => b.key);
    expect(keys([zero('A', 'Gold'), zero('B', 'Art')])).toEqual(keys([zero('B', 'Art'), zero('A', 'Gold')]));
  });

  it('builds the tree: uncategorized first, typed under their main category, then custom and explicit names', () => {
    const explicit = ['Real Estate', 'U.S. Equity'];
    const mains = mainCategoriesOf(holdings, explicit);
    const tree = categoryTree(holdings, mains, explicit, { 'U.S. Equity': ['Dividend'], Crypto: ['Coins'] });
    expect([...tree.keys()]).toEqual(['__uncategorized__', 'U.S. Equity', 'Fixed Income', 'Crypto', 'Real Estate']);
    const equity = tree.get('U.S. Equity');
    expect(equity && { value: equity.value, count: equity.count }).toEqual({ value: 6000, count: 4 });
    expect([...(equity?.types.keys() ?? [])]).toEqual(['ETF', 'Unclassified', 'Dividend']);
    expect(tree.get('__uncategorized__')?.types.get('Unclassified')?.symbols).toEqual(['ODD', 'SPAXX']);
    expect(tree.get('Real Estate')).toEqual({ value: 0, count: 0, types: new Map() });
    expect(uncategorizedHoldings(holdings)).toEqual([
      { symbol: 'ODD', value: 300 },
      { symbol: 'SPAXX', value: 700 },
    ]);
  });
});

describe('category summary export', () => {
  const mains = mainCategoriesOf(holdings, ['Real Estate']);
  const tree = categoryTree(holdings, mains, ['Real Estate'], { 'Fixed Income': ['Munis'] });
  const at = new Date(2026, 2, 5, 23, 30);

  it('writes the report as the screen shows it: money, names, and shares that add up to 100.0 %', () => {
    expect(categorySummaryMarkdown(tree, 9000, 0, at, 'en-US')).toBe(
      [
        '# Category Summation Report',
        '',
        'Generated: 3/5/2026',
        '',
        '**Total Portfolio Value:** $9,000.00',
        '',
        '## Categories',
        '',
        '| Category | Value | % of Portfolio | Holdings |',
        '|----------|-------|----------------|----------|',
        '| U.S. Equity | $6,000.00 | 66.7% | 4 holdings |',
        '| Fixed Income | $2,000.00 | 22.2% | 1 holding |',
        '| Uncategorized | $1,000.00 | 11.1% | 2 holdings |',
        '| Real Estate | $0.00 | 0.0% | 0 holdings |',
        '',
        '## Investment Types by Category',
        '',
        '### U.S. Equity',
        '',
        '- **ETF**: $5,000.00 (55.6%, 3 holdings)',
        '  - Symbols: VTI',
        '- **Unclassified**: $1,000.00 (11.1%, 1 holding)',
        '  - Symbols: FXAIX',
        '',
        '### Fixed Income',
        '',
        '- **Bond**: $2,000.00 (22.2%, 1 holding)',
        '  - Symbols: BND',
        '- **Munis**: $0.00 (0.0%, 0 holdings)',
        '',
        '### Uncategorized',
        '',
        '- **Unclassified**: $1,000.00 (11.1%, 2 holdings)',
        '  - Symbols: ODD, SPAXX',
        '',
        '### Real Estate',
        '',
        '',
      ].join('\n'),
    );
  });

  it('rounds the shares once, the pending activity a row of its own', () => {
    // Three equal thirds and a pending line: rounded one by one they read 101.0 %.
    const thirds = categoryTree(
      ['A', 'B', 'C'].map((symbol) => holding(symbol, symbol, 24960.5 / 3)),
      new Set(['A', 'B', 'C']),
      [],
      {},
    );
    const text = categorySummaryMarkdown(thirds, 24960.5 - 250, -250, at, 'en-US');
    const shares = [...text.matchAll(/^\| [^|]+ \| [^|]+ \| (−?[\d.]+)% \|/gm)].map((m) => Number((m[1] ?? '').replace('−', '-')));
    expect(shares.reduce((a, b) => a + b, 0)).toBeCloseTo(100, 9);
    expect(text).toContain('| Pending activity | −$250.00 | −1.0% | — |');
    expect(text).toContain('**Total Portfolio Value:** $24,710.50');
    expect(text).not.toMatch(/\$\d+\.\d(?!\d)/);
  });

  it('an empty portfolio reads 0.0 % instead of NaN', () => {
    const text = categorySummaryMarkdown(categoryTree([], new Set(), ['Cash'], {}), 0, 0, at, 'en-US');
    expect(text).toContain('| Cash | $0.00 | 0.0% | 0 holdings |');
  });

  it('names the file by the UTC date', () => {
    // 23:30 in Los Angeles (the tests' zone) is the next day in UTC
    expect(summaryFileName(at)).toBe('category-summation-2026-03-06.md');
  });
});

describe('renameReached', () => {
  it.each([
    ['an explicit category now listed under the new name', 'Bonds', 'Fixed', ['Fixed', 'Stocks'], [], true],
    ['symbols that carried the old name, spaced and in other case', 'Bonds', 'Fixed', ['Stocks'], [' bonds ', null], true],
    ['a tree name no symbol carries as such', 'Growth', 'Fast', ['Stocks'], ['Stock - Growth', undefined], false],
  ] as const)('%s', (_, oldName, newName, names, categories, reached) => {
    expect(renameReached(oldName, newName, names, categories)).toBe(reached);
  });
});
