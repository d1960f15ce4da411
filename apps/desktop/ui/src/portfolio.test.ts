import { describe, expect, it } from 'vitest';
import { holdingRow } from '../test/holdingFixture';
import {
  accountLabel,
  deltaTone,
  gainClass,
  leadingSleeve,
  leadingSleeveChanges,
  matchesSearch,
  portfolioDeltaFrom,
  previewSummary,
  snapshotDeltasFrom,
  sortHoldings,
  splitPendingLine,
  summarize,
  type SnapshotDeltas,
} from './portfolio';
import type { PortfolioAccountRow, PortfolioSymbolRow, SleeveSummary, SnapshotHolding, SnapshotSummary } from './records';

const holding = (symbol: string, totalValue: number, quantity: number | null, currentPrice: number | null): SnapshotHolding => ({
  symbol,
  totalValue,
  quantity,
  currentPrice,
  gainLossDollar: null,
  gainLossPercent: null,
  category: null,
  accountPositions: null,
  pending: false,
  cash: false,
});

const row = (symbol: string, fields: Partial<PortfolioSymbolRow> = {}): PortfolioSymbolRow =>
  holdingRow({ symbol, description: `${symbol} fund`, ...fields });

const snapshot = (id: number, date: string, total: number): SnapshotSummary => ({
  snapshot_id: id,
  snapshot_date: date,
  total_value: total,
  in_market_value: 0,
  ballast_value: 0,
  num_holdings: 1,
});

describe('snapshot deltas', () => {
  // Each holding's change is its stored value's change, whatever its price and quantity say.
  const previous = [
    holding('GREW', 1000, 10, 100),
    holding('BOUGHT', 1000, 10, 100),
    holding('SHORTCALL', -850, -1, 8.5),
    holding('FELL', 400, 4, null),
    holding('GONE', 300, 3, 100),
    holding('WORTHLESS', 0, 1, null),
  ];
  const newest = [
    holding('GREW', 1100, 10, 110),
    holding('BOUGHT', 1320, 12, 110),
    holding('SHORTCALL', -125, -1, 1.25),
    holding('FELL', 300, null, null),
    holding('NEWONE', 50, 1, 50),
    holding('WORTHLESS', 10, 1, 10),
  ];
  const deltas = snapshotDeltasFrom(newest, previous, '2024-03-01');

  it.each([
    ['GREW', 10, 100],
    ['BOUGHT', 32, 320],
    // The holder of a short call gains as its value rises toward zero.
    ['SHORTCALL', (725 / 850) * 100, 725],
    ['FELL', -25, -100],
  ] as const)('%s changes by its value', (symbol, pct, dollars) => {
    const d = deltas[symbol];
    if (!d || d.status === 'NEW') throw new Error(`no change for ${symbol}`);
    expect(d.pct).toBeCloseTo(pct, 9);
    expect(d.dollarChange).toBeCloseTo(dollars, 9);
    expect(deltaTone(d.pct)).toBe(dollars > 0 ? 'positive' : 'negative');
  });

  it('marks symbols new in the newest snapshot and skips the rest', () => {
    expect(deltas.NEWONE).toEqual({ status: 'NEW', previousDate: '2024-03-01' });
    expect(deltas).not.toHaveProperty('WORTHLESS');
    expect(deltas).not.toHaveProperty('GONE');
  });

  it.each([
    [0.05, 'neutral'],
    [0.11, 'positive'],
    [-0.1, 'neutral'],
    [-0.11, 'negative'],
  ] as const)('a move of %s%% reads %s', (pct, tone) => expect(deltaTone(pct)).toBe(tone));
});

describe('portfolio delta', () => {
  it('needs two snapshots', () => {
    expect(portfolioDeltaFrom([])).toBeNull();
    expect(portfolioDeltaFrom([snapshot(1, '2024-03-02', 100)])).toBeNull();
  });

  it('compares the newest with the one before it', () => {
    const history = [snapshot(3, '2024-03-03', 90), snapshot(2, '2024-03-02', 100), snapshot(1, '2024-03-01', 5)];
    expect(portfolioDeltaFrom(history)).toEqual({ previousDate: '2024-03-02', dollarChange: -10, percentChange: -10 });
  });

  it('has no percentage over an empty previous total', () => {
    expect(portfolioDeltaFrom([snapshot(2, '2024-03-02', 50), snapshot(1, '2024-03-01', 0)])?.percentChange).toBeNull();
  });
});

describe('holdings order', () => {
  const list = [
    row('BBB', { totalValue: 300, totalGainLoss: 10, gainLossPercent: 1 }),
    row('aaa', { totalValue: 100, totalGainLoss: 50, gainLossPercent: 5 }),
    row('CCC', { totalValue: 200, totalGainLoss: -5, gainLossPercent: -2 }),
    row('DDD', { totalValue: 200, totalGainLoss: 50, gainLossPercent: 5 }),
  ];
  const deltas: SnapshotDeltas = {
    BBB: { pct: -1, dollarChange: -3, previousDate: '2024-03-01' },
    aaa: { status: 'NEW', previousDate: '2024-03-01' },
    DDD: { pct: 2, dollarChange: 4, previousDate: '2024-03-01' },
  };
  const symbols = (sort: Parameters<typeof sortHoldings>[1]) => sortHoldings(list, sort, deltas).map((h) => h.symbol);

  it.each([
    ['value', ['BBB', 'CCC', 'DDD', 'aaa']],
    ['gainDollar', ['aaa', 'DDD', 'BBB', 'CCC']],
    ['gainPercent', ['aaa', 'DDD', 'BBB', 'CCC']],
    ['daily', ['DDD', 'BBB', 'aaa', 'CCC']],
    ['symbol', ['aaa', 'BBB', 'CCC', 'DDD']],
  ] as const)('%s', (sort, want) => expect(symbols(sort)).toEqual(want));

  it('keeps the list order under "% Daily" without any deltas', () => {
    expect(sortHoldings(list, 'daily', {}).map((h) => h.symbol)).toEqual(['BBB', 'aaa', 'CCC', 'DDD']);
  });

  it('leaves the given list alone', () => {
    sortHoldings(list, 'symbol', deltas);
    expect(list.map((h) => h.symbol)).toEqual(['BBB', 'aaa', 'CCC', 'DDD']);
  });
});

describe('search and summary', () => {
  const ira = row('VTI', {
    totalValue: 1000,
    yield_30_day_sec: 1.25,
    estimatedAnnualIncome_high: 12.5,
    rows: [
      { account: 'Rollover Ira', description: '', currentValue: 600, quantity: '', lastPrice: '', gainLoss: '', gainLossPercent: '', costBasis: '', purchasePrice: '' },
      { account: 'Brokerage', description: '', currentValue: 400, quantity: '', lastPrice: '', gainLoss: '', gainLossPercent: '', costBasis: '', purchasePrice: '' },
    ],
  });
  const other = row('BND', {
    totalValue: 0,
    estimatedAnnualIncome_high: 0,
    rows: [{ account: 'Brokerage', description: '', currentValue: 0, quantity: '', lastPrice: '', gainLoss: '', gainLossPercent: '', costBasis: '', purchasePrice: '' }],
  });

  it.each([
    ['', true, true],
    ['ira', true, false],
    ['IRA', true, false],
    ['bnd', false, true],
    ['fund', true, true],
  ])('%j matches VTI %s, BND %s', (search, vti, bnd) => {
    expect(matchesSearch(ira, search)).toBe(vti);
    expect(matchesSearch(other, search)).toBe(bnd);
  });

  it.each([
    ['retire', true],
    ['Z123', true],
    ['z12345', true],
    ['nowhere', false],
  ])('%j finds the account by its label or its number: %s', (search, found) => {
    const numbered = row('FXAIX', { rows: [{ ...(ira.rows[0] as PortfolioAccountRow), account: 'Z12345678' }] });
    expect(matchesSearch(numbered, search, { Z12345678: 'Retirement' })).toBe(found);
    expect(accountLabel('Z12345678', { Z12345678: 'Retirement' })).toBe('Retirement');
    expect(accountLabel('Brokerage', {})).toBe('Brokerage');
  });

  it('sums values and income and counts distinct accounts; empty shows the placeholder', () => {
    expect(summarize([ira, other])).toEqual({ totalSymbols: 2, totalAccounts: 2, totalValue: 1000, estimatedIncome: 12.5 });
    expect(summarize([])).toBe(previewSummary);
    // without any yield the income is unknown, not $0
    expect(summarize([other]).estimatedIncome).toBeNull();
  });

  it("counts the broker's pending line in the total, not as a symbol, so the list adds up to the card", () => {
    // Holdings of 25,210.50 and a pending line of -250.00: the account's total, 24,960.50.
    const answer = [
      holdingRow({ symbol: 'VTI', totalValue: 10600 }),
      holdingRow({ symbol: 'SPAXX**', totalValue: 9000 }),
      holdingRow({ symbol: 'VXUS', totalValue: 3610.5 }),
      holdingRow({ symbol: 'BND', totalValue: 2000 }),
      holdingRow({ symbol: 'Pending Activity', totalValue: -250, pending: true }),
    ];
    const listed = splitPendingLine(answer);
    expect(listed.holdings.map((h) => h.symbol)).toEqual(['VTI', 'SPAXX**', 'VXUS', 'BND']);
    expect(listed.pending).toBe(-250);
    const card = summarize(listed.holdings, listed.pending);
    expect(card.totalValue).toBeCloseTo(24960.5, 9);
    expect(card.totalSymbols).toBe(4);
    expect(listed.holdings.reduce((s, h) => s + h.totalValue, listed.pending)).toBeCloseTo(card.totalValue, 9);
    // The change card over the two exports is the card's rise: 21,762.00 on Dec 10.
    const snapshot = (id: number, date: string, total: number) =>
      ({ snapshot_id: id, snapshot_date: date, total_value: total, in_market_value: 0, ballast_value: 0, num_holdings: 4 }) as SnapshotSummary;
    const delta = portfolioDeltaFrom([snapshot(2, '2024-12-15', card.totalValue), snapshot(1, '2024-12-10', 21762)]);
    expect(delta?.dollarChange).toBeCloseTo(3198.5, 9);
    expect(delta?.percentChange?.toFixed(2)).toBe('14.70');
    expect(summarize([], 0)).toBe(previewSummary);
  });

  it.each([
    ['+$1.00', 'gain-positive'],
    ['-$1.00', 'gain-negative'],
    ['-1.50%', 'gain-negative'],
    ['--', ''],
    ['', ''],
  ])('gainClass(%j) = %j', (text, want) => expect(gainClass(text)).toBe(want));
});

describe('leading sleeve', () => {
  const sleeve = (sleeveId: string, name: string): SleeveSummary => ({
    sleeveId,
    name,
    role: null,
    notesMarkdown: null,
    displayOrder: 0,
    symbolCount: 1,
    totalValue: 0,
    totalCostBasis: 0,
    percentOfPortfolio: 0,
    symbols: ['X'],
    createdAt: '',
    updatedAt: '',
  });
  const sleeves = [sleeve('a', 'Core'), sleeve('b', 'Defense'), sleeve('c', 'Conviction')];
  const point = (snapshotDate: string, totalValue: number, totalCostBasis: number) => ({ snapshotDate, totalValue, totalCostBasis, gainLossPercent: null, isApproximate: 0 });
  const history = {
    a: [point('2024-01-01', 100, 80), point('2024-01-02', 110, 80)],
    // a $2,000 deposit into the sleeve's money market, which gains nothing: its cost is its value
    b: [point('2024-01-01', 1, 1), point('2024-01-02', 500, 450), point('2024-01-03', 2505, 2450)],
    c: [point('2024-01-02', 999, 900)],
  };

  it('takes the change of gain between the last two points and orders by the size of the move', () => {
    const changes = leadingSleeveChanges(sleeves, history);
    expect(changes).toEqual([
      { sleeveId: 'a', name: 'Core', dollarChange: 10, percentChange: 10, previousDate: '2024-01-01' },
      { sleeveId: 'b', name: 'Defense', dollarChange: 5, percentChange: 1, previousDate: '2024-01-02' },
    ]);
    expect(leadingSleeve(sleeves, changes, 5)).toMatchObject({ state: 'ok', sleeveId: 'b' });
  });

  it('tells no sleeves from no history', () => {
    expect(leadingSleeve([], [], 0)).toEqual({ state: 'no-sleeves' });
    expect(leadingSleeve(sleeves, leadingSleeveChanges(sleeves, { c: history.c }), 0)).toEqual({ state: 'no-history' });
  });
});
