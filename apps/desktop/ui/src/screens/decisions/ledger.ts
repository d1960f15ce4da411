import type { AllocationDecision, PriceRefreshResult, Valuation, Valuations } from '../../decisionRecords';
import { CommandFailure } from '../../errors';
import { countText, formatMoney, formatSignedPercent, localeDateTimeText } from '../../format';

// Figures and order of the ledger of confirmed decisions.

export const ledgerSortKey = 'zarn:ledgerSort';
export const pricesUpdatedAtKey = 'zarn:decisionPricesUpdatedAt';

export type SortDir = 'asc' | 'desc';
export interface LedgerSort {
  key: string;
  dir: SortDir;
}

export const defaultLedgerSort: LedgerSort = { key: 'dateRange', dir: 'asc' };

/** A stored sort counts only when it parses with a text key and a known direction. */
export function parseLedgerSort(raw: string | null): LedgerSort {
  if (raw === null) return defaultLedgerSort;
  try {
    const value: unknown = JSON.parse(raw);
    if (typeof value === 'object' && value !== null) {
      const { key, dir } = value as Record<string, unknown>;
      if (typeof key === 'string' && (dir === 'asc' || dir === 'desc')) return { key, dir };
    }
  } catch {
    // unreadable: the default
  }
  return defaultLedgerSort;
}

/** A stored refresh time as milliseconds, or none. */
export function parseStoredTime(raw: string | null): number | null {
  if (raw === null) return null;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

/** Due when never refreshed, or last refreshed on another local calendar day. */
export function isPriceRefreshDue(lastAt: number | null, now: number): boolean {
  if (lastAt === null) return true;
  const a = new Date(lastAt);
  const b = new Date(now);
  return a.getFullYear() !== b.getFullYear() || a.getMonth() !== b.getMonth() || a.getDate() !== b.getDate();
}

/**
 * When the newest of the prices the ledger stands on was fetched, as the back
 * end stores it with each price (RFC 3339); null when none of them ever was,
 * undefined while a row's valuation has not arrived.
 */
export function pricesFetchedAt(rows: readonly Pick<AllocationDecision, 'id'>[], valuations: Valuations): string | null | undefined {
  let newest: string | null = null;
  for (const d of rows) {
    const v = valuations[d.id];
    if (v === undefined) return undefined;
    for (const source of v.sources ?? []) {
      const at = source.price_fetched_at;
      if (at && (newest === null || Date.parse(at) > Date.parse(newest))) newest = at;
    }
  }
  return newest;
}

/** The line above the ledger: a refresh under way, the newest fetch as a local time, or none yet. */
export function priceStatusText(busy: boolean, fetchedAt: string | null | undefined, locale?: string): string {
  if (busy) return 'Updating prices…';
  if (fetchedAt === undefined) return loadingFigure;
  return fetchedAt !== null ? `Prices updated: ${localeDateTimeText(new Date(fetchedAt), locale)}` : 'Prices: not yet updated';
}

/** A symbol whose price did not come through, and why. */
export interface SymbolFailure {
  symbol: string;
  failure: CommandFailure;
}

/** What a price refresh has to tell beyond "Prices updated". */
export interface PriceRefreshNews {
  /** No price came through because the price service could not be reached: shown in place of the updated line. */
  outage: { line: string; symbols: string[]; failure: CommandFailure } | null;
  /** Symbols that failed for a reason of their own. */
  failed: SymbolFailure[];
  /** The refresh itself failed. */
  refused: CommandFailure | null;
}

export const priceOutageLine = 'Prices could not be updated: no connection to the price service';

export const noPriceNews: PriceRefreshNews = { outage: null, failed: [], refused: null };

// The request never got an answer; an HTTP status is an answer, and says
// something about the symbol.
const unreachable = (failure: CommandFailure) => failure.cause === 'priceUnreachable' || failure.cause === 'priceStalled';

/**
 * Reads a refresh's answer. The demo's refusal to store a price is news only
 * when the user asked for the refresh: the one a visit starts by itself cannot
 * store anything there and says nothing about it.
 */
export function priceRefreshNews(result: PriceRefreshResult, automatic: boolean): PriceRefreshNews {
  const all = Array.isArray(result?.symbols_failed) ? result.symbols_failed : [];
  const failed = all
    .map(([symbol, message]): SymbolFailure => ({ symbol, failure: CommandFailure.of(message) }))
    .filter(({ failure }) => !(automatic && failure.cause === 'demoReadOnly'));
  const succeeded = Array.isArray(result?.symbols_succeeded) ? result.symbols_succeeded.length : 0;
  const first = failed[0];
  if (first && succeeded === 0 && failed.every(({ failure }) => unreachable(failure))) {
    return { ...noPriceNews, outage: { line: priceOutageLine, symbols: failed.map((f) => f.symbol), failure: first.failure } };
  }
  return { ...noPriceNews, failed };
}

/** What the sold positions would be worth now; none while a source lacks its price. */
export function heldCourse(v: Valuation | undefined): number | null {
  const sources = v?.sources ?? [];
  if (sources.length === 0 || sources.some((s) => s.counterfactual_value == null)) return null;
  return sources.reduce((sum, s) => sum + (s.counterfactual_value ?? 0), 0);
}

/** Shown in place of a figure whose valuation has not arrived yet. */
export const loadingFigure = '…';

export function priceNeeded(v: Valuation | undefined): boolean {
  return (v?.price_needed_symbols?.length ?? 0) > 0;
}

export function isValued(v: Valuation | undefined): boolean {
  return v?.actual_value != null && heldCourse(v) !== null && (v.sources?.length ?? 0) > 0 && !priceNeeded(v);
}

function dayNumber(text: string): number {
  const [y, m, d] = text.slice(0, 10).split('-').map(Number);
  return Date.UTC(y ?? NaN, (m ?? NaN) - 1, d ?? NaN) / 86_400_000;
}

export function idleDays(d: Pick<AllocationDecision, 'idle_start' | 'idle_end'>): number | null {
  if (!d.idle_start || !d.idle_end) return null;
  const days = Math.round(dayNumber(d.idle_end) - dayNumber(d.idle_start));
  if (Number.isNaN(days)) return null;
  return Math.max(0, days);
}

const distinct = (list: string[]): string[] => [...new Set(list)];

/** Sold symbols, an arrow, and where the money went. */
export function decisionTitle(d: Pick<AllocationDecision, 'legs' | 'destination_type'>): string {
  const sources = distinct(d.legs.filter((l) => l.role === 'source').map((l) => l.symbol)).join(', ');
  const destinations =
    d.destination_type === 'cash'
      ? 'Cash/MM'
      : distinct(d.legs.filter((l) => l.role === 'destination').map((l) => l.symbol)).join(' / ');
  return `${sources} → ${destinations}`;
}

const monthNames = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function monthLabel(date: string): string {
  const [year, month] = date.slice(0, 7).split('-');
  return `${monthNames[Number(month) - 1] ?? month} ${year}`;
}

export function monthRange(d: Pick<AllocationDecision, 'idle_start' | 'idle_end'>): string {
  if (!d.idle_start || !d.idle_end) return '—';
  const a = monthLabel(d.idle_start);
  const b = monthLabel(d.idle_end);
  return a === b ? a : `${a}–${b}`;
}

export function money(x: number | null | undefined, locale?: string): string {
  if (x == null) return '—';
  return formatMoney(x, { cents: true, locale });
}

export function signedMoney(x: number | null | undefined, locale?: string): string {
  if (x == null) return '—';
  return formatMoney(x, { cents: true, signed: true, locale });
}

export function percent(x: number | null | undefined): string {
  if (x == null) return '—';
  return formatSignedPercent(x);
}

export function deltaColour(x: number | null | undefined): string {
  if (x == null) return '#4a5568';
  return x >= 0 ? '#16a34a' : '#9f7d7d';
}

function sortValue(d: AllocationDecision, v: Valuation | undefined, key: string): string | number | null {
  if (key === 'actual') return v?.actual_value ?? null;
  if (key === 'deltaPct') return v?.decision_delta_percent ?? null;
  if (key === 'deltaDollar') return v?.decision_delta ?? null;
  return d.idle_start || d.confirmed_at || d.created_at || '';
}

/** Absent values last in either direction; equal rows keep the loaded order. */
export function sortLedger(rows: readonly AllocationDecision[], valuations: Valuations, sort: LedgerSort): AllocationDecision[] {
  const keyed = rows.map((d) => ({ d, value: sortValue(d, valuations[d.id], sort.key) }));
  keyed.sort((a, b) => {
    if (a.value === null || b.value === null) return a.value === null ? (b.value === null ? 0 : 1) : -1;
    const c = typeof a.value === 'string' && typeof b.value === 'string' ? a.value.localeCompare(b.value) : Number(a.value) - Number(b.value);
    return sort.dir === 'desc' ? -c : c;
  });
  return keyed.map((k) => k.d);
}

/** Another key starts ascending for dates, descending for figures; the same key flips. */
export function nextLedgerSort(current: LedgerSort, key: string): LedgerSort {
  if (current.key === key) return { key, dir: current.dir === 'asc' ? 'desc' : 'asc' };
  return { key, dir: key === 'dateRange' ? 'asc' : 'desc' };
}

/** The sums are none when no row is valued; `loading` while a row's valuation has not arrived. */
export interface LedgerTotals {
  countText: string;
  loading: boolean;
  sumActual: number | null;
  sumHeld: number | null;
  delta: number | null;
  deltaPercent: number | null;
}

export function ledgerTotals(rows: readonly AllocationDecision[], valuations: Valuations): LedgerTotals {
  let sumActual = 0;
  let sumHeld = 0;
  let valued = 0;
  let loading = false;
  for (const d of rows) {
    const v = valuations[d.id];
    if (v === undefined) loading = true;
    if (!isValued(v)) continue;
    valued += 1;
    sumActual += v?.actual_value ?? 0;
    sumHeld += heldCourse(v) ?? 0;
  }
  const delta = sumActual - sumHeld;
  const n = rows.length;
  const excluded = !loading && valued < n;
  return {
    countText: `${countText(n, 'decision')}${excluded ? ' (excludes price-needed)' : ''}`,
    loading,
    sumActual: valued > 0 ? sumActual : null,
    sumHeld: valued > 0 ? sumHeld : null,
    delta: valued > 0 ? delta : null,
    deltaPercent: valued > 0 && sumHeld > 0 ? (delta / sumHeld) * 100 : null,
  };
}

/** What a card's price fetch is said to have done: the decision valued again. */
export function priceFetchedText(symbol: string, v: Valuation): string {
  if (priceNeeded(v)) return `${symbol} price fetched; the decision still needs ${v.price_needed_symbols?.join(', ')}.`;
  return `${symbol} price fetched. Held Course ${money(heldCourse(v))}, delta ${signedMoney(v.decision_delta)}.`;
}
