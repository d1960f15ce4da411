import { describe, expect, it } from 'vitest';
import type { AllocationDecision, DecisionLeg, Valuations } from '../../decisionRecords';
import {
  decisionTitle,
  heldCourse,
  idleDays,
  isPriceRefreshDue,
  ledgerTotals,
  money,
  monthRange,
  nextLedgerSort,
  parseLedgerSort,
  percent,
  priceRefreshNews,
  pricesFetchedAt,
  priceStatusText,
  signedMoney,
  sortLedger,
  type PriceLine,
  type PriceRefreshNews,
} from './ledger';
import { CommandFailure, failureWords } from '../../errors';

const leg = (role: string, symbol: string): DecisionLeg => ({
  id: 0,
  transaction_id: 0,
  role,
  amount_attributed: 0,
  order_date: '2024-01-01',
  symbol,
  action_type: role === 'source' ? 'SELL' : 'BUY',
  quantity: 1,
  price: 1,
  amount: 1,
});

const decision = (id: number, patch: Partial<AllocationDecision> = {}): AllocationDecision => ({
  id,
  account_id: 'Z1',
  name: null,
  notes: null,
  status: 'confirmed',
  destination_type: 'security',
  idle_start: '2024-03-01',
  idle_end: '2024-03-10',
  confidence_score: 1,
  confidence_factors_json: null,
  created_at: null,
  confirmed_at: null,
  updated_at: null,
  legs: [],
  ...patch,
});

const valued = (actual: number, held: number, delta?: number) => ({
  actual_value: actual,
  sources: [{ symbol: 'A', attributed_shares: 1, attributed_capital: 1, current_price: 1, price_needed: false, counterfactual_value: held, price_fetched_at: null }],
  price_needed_symbols: [],
  decision_delta: delta ?? actual - held,
  decision_delta_percent: held > 0 ? ((actual - held) / held) * 100 : null,
});

describe('stored ledger sort', () => {
  it.each([
    [null, 'dateRange', 'asc'],
    ['{"key":"actual","dir":"desc"}', 'actual', 'desc'],
    ['{"key":"nothing","dir":"asc"}', 'nothing', 'asc'],
    ['{"key":"actual","dir":"up"}', 'dateRange', 'asc'],
    ['{"key":3,"dir":"asc"}', 'dateRange', 'asc'],
    ['not json', 'dateRange', 'asc'],
    ['null', 'dateRange', 'asc'],
  ])('%s gives %s %s', (raw, key, dir) => {
    expect(parseLedgerSort(raw)).toEqual({ key, dir });
  });

  it('starts a new key ascending for dates, descending for figures, and flips the current one', () => {
    expect(nextLedgerSort({ key: 'dateRange', dir: 'asc' }, 'actual')).toEqual({ key: 'actual', dir: 'desc' });
    expect(nextLedgerSort({ key: 'actual', dir: 'desc' }, 'dateRange')).toEqual({ key: 'dateRange', dir: 'asc' });
    expect(nextLedgerSort({ key: 'actual', dir: 'desc' }, 'actual')).toEqual({ key: 'actual', dir: 'asc' });
  });
});

describe('price refresh timing', () => {
  const at = (y: number, m: number, d: number, h: number) => new Date(y, m - 1, d, h).getTime();
  it.each([
    [null, at(2024, 5, 2, 9), true],
    [at(2024, 5, 2, 1), at(2024, 5, 2, 23), false],
    [at(2024, 5, 1, 23), at(2024, 5, 2, 0), true],
    [at(2023, 5, 2, 9), at(2024, 5, 2, 9), true],
  ])('last %s, now %s: due %s', (last, now, due) => {
    expect(isPriceRefreshDue(last, now)).toBe(due);
  });

  const refresh = (failed: [string, string][], succeeded: string[] = []) => ({
    symbols_attempted: [],
    symbols_succeeded: succeeded,
    completed_at: '',
    symbols_failed: failed,
  });
  const offline = 'Yahoo Finance request failed: Could not resolve host';
  const silent = 'Yahoo Finance request failed: the service took the request but did not answer within 30000 ms (timed out)';
  // The news as causes and the program's texts behind them.
  const read = (news: PriceRefreshNews) => ({
    outage: news.outage && { line: news.outage.line, symbols: news.outage.symbols, text: failureWords(news.outage.failure).programText },
    failed: news.failed.map(({ symbol, failure }) => [symbol, failure.cause, failureWords(failure).programText]),
  });
  it.each([
    ['nothing failed', refresh([]), false, { outage: null, failed: [] }],
    [
      'each failure with its reason',
      refresh([['AAA', 'No prices returned for AAA'], ['BBB', 'Yahoo Finance request failed: HTTP 500']]),
      false,
      { outage: null, failed: [['AAA', 'priceNone', 'No prices returned for AAA'], ['BBB', 'priceServiceError', 'Yahoo Finance request failed: HTTP 500']] },
    ],
    [
      'no connection: one line, the symbols behind it',
      refresh([['AAA', offline], ['BBB', offline]]),
      false,
      { outage: { line: 'Prices could not be updated: no connection to the price service', symbols: ['AAA', 'BBB'], text: offline }, failed: [] },
    ],
    [
      'a service that took the requests and kept silent, not a lost connection',
      refresh([
        ['AAA', silent],
        ['BBB', 'Yahoo Finance request not sent: the refresh reached its deadline of 60 s before this symbol\'s turn'],
      ]),
      false,
      { outage: { line: 'Prices could not be updated: the price service did not answer', symbols: ['AAA', 'BBB'], text: silent }, failed: [] },
    ],
    ['a connection that came back for some symbols', refresh([['AAA', offline]], ['BBB']), false, { outage: null, failed: [['AAA', 'priceUnreachable', offline]] }],
    ['the demo refusing a refresh the visit started', refresh([['AAA', 'demo portfolio is read-only']]), true, { outage: null, failed: [] }],
    [
      'the demo refusing a refresh the user asked for',
      refresh([['AAA', 'demo portfolio is read-only']]),
      false,
      { outage: null, failed: [['AAA', 'demoReadOnly', 'demo portfolio is read-only']] },
    ],
  ])('%s', (_, result, automatic, news) => {
    const told = priceRefreshNews(result, automatic);
    expect(told.refused).toBeNull();
    expect(read(told)).toEqual(news);
  });
});

describe('price status line', () => {
  const source = (symbol: string, fetchedAt: string | null) => ({ ...valued(1, 1).sources[0]!, symbol, price_fetched_at: fetchedAt });
  const rows = [decision(1), decision(2)];
  const line = (valuations: Valuations, busy = false, more: Partial<PriceLine> = {}) =>
    priceStatusText({ busy, count: null, fetchedAt: pricesFetchedAt(rows, valuations), afterFailure: false, demo: false, ...more }, 'en-US');
  const fetched = { 1: { sources: [source('A', '2024-07-01T08:00:00+00:00')] }, 2: { sources: [source('C', '2024-07-03T19:30:05+00:00')] } };

  it.each([
    ['no price of the ledger ever fetched', { 1: { sources: [source('A', null)] }, 2: { sources: [] } }, 'Prices: not yet updated'],
    ['no valuation at all', { 1: { failure: CommandFailure.of('boom') }, 2: { failure: CommandFailure.of('boom') } }, 'Prices: not yet updated'],
    [
      'the newest fetch of any row, in local time',
      { 1: { sources: [source('A', '2024-07-01T08:00:00+00:00'), source('B', null)] }, 2: { sources: [source('C', '2024-07-03T19:30:05+00:00')] } },
      'Prices updated: 7/3/2024, 12:30:05 PM',
    ],
    ['a row still on its way', { 1: { sources: [source('A', '2024-07-01T08:00:00+00:00')] } }, '…'],
  ])('%s', (_, valuations: Valuations, text) => expect(line(valuations)).toBe(text));

  it('says a refresh is under way whatever is known, with its count once told', () => {
    expect(line({ 1: { sources: [source('A', '2024-07-01T08:00:00+00:00')] }, 2: {} }, true)).toBe('Updating prices…');
    expect(line(fetched, true, { count: { done: 3, total: 12 } })).toBe('Updating prices… 3 of 12');
    expect(line(fetched, true, { count: { done: 0, total: 0 } })).toBe('Updating prices…');
  });

  it('after a failure gives the day of the prices shown; on the demo, whose prices they are', () => {
    expect(line(fetched, false, { afterFailure: true })).toBe('Prices from Jul 3, 2024, 12:30 PM');
    expect(line({ 1: { sources: [source('A', null)] }, 2: { sources: [] } }, false, { afterFailure: true })).toBe('Prices: not yet updated');
    expect(line(fetched, true, { demo: true })).toBe("Prices: the demo portfolio's own, not fetched");
  });
});

describe('decision figures', () => {
  it.each([
    [{ idle_start: '2024-05-03', idle_end: '2024-05-20' }, 17, 'May 2024'],
    [{ idle_start: '2023-12-20', idle_end: '2024-01-05' }, 16, 'Dec 2023–Jan 2024'],
    [{ idle_start: '2024-05-20', idle_end: '2024-05-03' }, 0, 'May 2024'],
    [{ idle_start: null, idle_end: '2024-05-03' }, null, '—'],
  ])('%o: %s idle days, %s', (dates, days, range) => {
    expect(idleDays(dates)).toBe(days);
    expect(monthRange(dates)).toBe(range);
  });

  it('titles distinct sources and destinations, cash as Cash/MM', () => {
    const legs = [leg('source', 'VTI'), leg('source', 'VTI'), leg('source', 'BND'), leg('destination', 'QQQ'), leg('destination', 'SPY')];
    expect(decisionTitle({ legs, destination_type: 'security' })).toBe('VTI, BND → QQQ / SPY');
    expect(decisionTitle({ legs, destination_type: 'cash' })).toBe('VTI, BND → Cash/MM');
  });

  it.each([
    [-1234.5, '−$1,234.50', '−$1,234.50'],
    [0, '$0.00', '+$0.00'],
    [12, '$12.00', '+$12.00'],
    [null, '—', '—'],
  ])('money(%s)', (x, plain, signed) => {
    expect(money(x, 'en-US')).toBe(plain);
    expect(signedMoney(x, 'en-US')).toBe(signed);
  });

  it('writes percentages with the minus of the money beside them', () => {
    expect(percent(-3.254)).toBe('−3.25%');
    expect(percent(0)).toBe('+0.00%');
    expect(percent(null)).toBe('—');
  });
});

describe('ledger order and totals', () => {
  const rows = [decision(1, { idle_start: '2024-02-01' }), decision(2, { idle_start: '2024-01-01' }), decision(3, { idle_start: '2024-03-01' })];
  const valuations: Valuations = { 1: valued(100, 90), 3: valued(300, 310) };

  it('puts rows without a valuation last in both directions', () => {
    expect(sortLedger(rows, valuations, { key: 'actual', dir: 'desc' }).map((d) => d.id)).toEqual([3, 1, 2]);
    expect(sortLedger(rows, valuations, { key: 'actual', dir: 'asc' }).map((d) => d.id)).toEqual([1, 3, 2]);
  });

  it('sorts by date for the date key and any unknown key', () => {
    expect(sortLedger(rows, valuations, { key: 'dateRange', dir: 'asc' }).map((d) => d.id)).toEqual([2, 1, 3]);
    expect(sortLedger(rows, valuations, { key: 'bogus', dir: 'desc' }).map((d) => d.id)).toEqual([3, 1, 2]);
  });

  it('sums only valued rows and says so when some are not', () => {
    const t = ledgerTotals(rows, { ...valuations, 2: { ...valued(50, 40), price_needed_symbols: ['X'] } });
    expect(t).toMatchObject({ sumActual: 400, sumHeld: 400, delta: 0, countText: '3 decisions (excludes price-needed)' });
    expect(ledgerTotals([rows[0]!], valuations).countText).toBe('1 decision');
  });

  it('has no sums while a valuation is on its way or when no row is valued', () => {
    const loading = ledgerTotals(rows, valuations);
    expect(loading).toMatchObject({ loading: true, countText: '3 decisions' });
    const none = ledgerTotals([rows[1]!], { 2: { ...valued(50, 40), price_needed_symbols: ['X'] } });
    expect(none).toMatchObject({ loading: false, sumActual: null, sumHeld: null, delta: null, deltaPercent: null });
  });

  it('has no held course while a source lacks its price', () => {
    const v = valued(100, 90);
    const unpriced = { ...v.sources[0]!, symbol: 'B', current_price: null, price_needed: true, counterfactual_value: null };
    expect(heldCourse(v)).toBe(90);
    expect(heldCourse({ ...v, sources: [...v.sources, unpriced], price_needed_symbols: ['B'] })).toBeNull();
    expect(heldCourse({ ...v, sources: [] })).toBeNull();
  });

  it('has no delta percent when nothing is held', () => {
    const t = ledgerTotals([rows[0]!], { 1: valued(0, 0) });
    expect(t.deltaPercent).toBeNull();
    expect(signedMoney(t.delta, 'en-US')).toBe('+$0.00');
  });
});
