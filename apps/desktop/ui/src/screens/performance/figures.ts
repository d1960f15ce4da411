import { countText, formatDollars, formatPercent, formatSignedDollars, formatSignedPercent, groupedNumber, sharesOf } from '../../format';
import type { ModifiedDietzResult, PortfolioChanges, SnapshotSummary, SnapshotsSummary } from '../../records';
import { num } from './range';

// The figures of the Performance screen are written in the en-US locale.

/** "$" + the number grouped without decimals; a negative carries its minus before the "$". */
export const usd = (x: number): string => formatDollars(x, 'en-US');

/** A change: "+$1,234" or "−$1,234". */
export const signedUsd = (x: number): string => formatSignedDollars(x, 'en-US');

export type Arrow = { text: '▲'; className: 'metric-card__arrow--positive' } | { text: '▼'; className: 'metric-card__arrow--negative' } | null;

export function cornerArrow(x: number): Arrow {
  if (x > 0) return { text: '▲', className: 'metric-card__arrow--positive' };
  if (x < 0) return { text: '▼', className: 'metric-card__arrow--negative' };
  return null;
}

export function shareCaption(share: number, total: number): string {
  return total === 0 ? '' : `${formatPercent(share)} of total`;
}

export interface ValueCards {
  total: number;
  inMarket: number;
  ballast: number;
  asOf: string;
  inMarketShare: string;
  ballastShare: string;
}

export function valueCards(newest: SnapshotSummary, summary: SnapshotsSummary | null): ValueCards {
  const total = num(newest.total_value);
  const inMarket = num(newest.in_market_value);
  const ballast = num(newest.ballast_value);
  // Rounded once, so the two captions add up to 100.0 %.
  const [inMarketShare = 0, ballastShare = 0] = sharesOf([inMarket, ballast], total);
  return {
    total,
    inMarket,
    ballast,
    asOf: `as of ${summary?.to_date ?? ''}`,
    inMarketShare: shareCaption(inMarketShare, total),
    ballastShare: shareCaption(ballastShare, total),
  };
}

export const snapshotCountText = (n: number): string => countText(n, 'snapshot');

/** The footer over the snapshots the range shows (newest first): their own first and last dates, one snapshot as one. */
export function shownSnapshotsText(dates: readonly string[]): string | null {
  const newest = dates[0];
  const oldest = dates[dates.length - 1];
  if (newest === undefined || oldest === undefined) return null;
  if (dates.length === 1) return `Showing 1 snapshot, of ${newest}`;
  return `Showing ${snapshotCountText(dates.length)} from ${oldest} to ${newest}`;
}

// Change block

/** The cards show the chosen pair, else the range's comparison. */
export function shownComparison(
  chosen: number | null,
  comparison: PortfolioChanges | null,
  rangeComparison: PortfolioChanges | null,
): PortfolioChanges | null {
  return chosen !== null ? comparison : (rangeComparison ?? comparison);
}

/** The older snapshots a comparison can start from: the second to the eleventh newest. */
export const comparisonChoices = (history: readonly SnapshotSummary[]): SnapshotSummary[] => history.slice(1, 11);

/** The choice of no snapshot compares with the range's first: it says so, with that day. */
export function rangeStartOption(rangeComparison: PortfolioChanges | null): string {
  return rangeComparison?.from_date ? `Start of range (${rangeComparison.from_date})` : 'Start of range';
}

/** The chosen start, else the range's own first snapshot; the all-time first only when neither is known. */
export function periodLine(
  chosen: number | null,
  history: readonly SnapshotSummary[],
  rangeComparison: PortfolioChanges | null,
  summary: SnapshotsSummary | null,
): string {
  const start = chosen === null ? rangeComparison?.from_date : history.find((s) => s.snapshot_id === chosen)?.snapshot_date;
  return `From ${start ?? summary?.from_date ?? ''} to ${summary?.to_date ?? ''}`;
}

export interface ChangeCard {
  change: number;
  caption: string;
  previewing: boolean;
}

/** The base that turns a what-if return into dollars; with no return to scale by, the oldest total. */
function previewBase(dietz: ModifiedDietzResult, oldestTotal: number): number {
  const r = num(dietz.dietz_return_pct);
  return Math.abs(r) > 0.000001 ? num(dietz.gain_ex_flows) / (r / 100) : oldestTotal;
}

function partCaption(change: number, base: number | null): string {
  return num(base) === 0 ? '' : formatSignedPercent((change / num(base)) * 100);
}

function totalCaption(percent: number | null): string {
  if (percent === null || !Number.isFinite(percent)) return '';
  return percent === 0 ? '0.00%' : formatSignedPercent(percent);
}

export function changeCards(
  shown: PortfolioChanges,
  dietz: ModifiedDietzResult | null,
  previewReturn: number | null,
): { total: ChangeCard; inMarket: ChangeCard; ballast: ChangeCard } {
  const oldest = shown.oldest_snapshot;
  const oldestTotal = num(oldest?.total_value);
  let total: ChangeCard = {
    change: num(shown.total_change),
    caption: totalCaption(shown.total_change_percent),
    previewing: false,
  };
  if (previewReturn !== null && dietz) {
    const hypothetical = (previewBase(dietz, oldestTotal) * previewReturn) / 100;
    const change = num(shown.total_change) - num(dietz.gain_ex_flows) + hypothetical;
    total = { change, caption: totalCaption(oldestTotal !== 0 ? (change / oldestTotal) * 100 : null), previewing: true };
  }
  const inMarket = num(shown.in_market_change);
  const ballast = num(shown.ballast_change);
  return {
    total,
    inMarket: { change: inMarket, caption: partCaption(inMarket, oldest?.in_market_value ?? null), previewing: false },
    ballast: { change: ballast, caption: partCaption(ballast, oldest?.ballast_value ?? null), previewing: false },
  };
}

/** The gainers table's order; the list itself stays as computed. */
export function sortedGainers<T extends { dollarChange: number; percentChange: number }>(rows: readonly T[], key: 'dollar' | 'percent'): T[] {
  return [...rows].sort((a, b) => (key === 'dollar' ? b.dollarChange - a.dollarChange : b.percentChange - a.percentChange));
}

/** Split figures follow the webview's own locale. */
export const localNumber = (x: number): string => groupedNumber(x, 2);
