import { basisAdjustedGain } from '../../gain';
import type { SnapshotHolding } from '../../records';
import { num, utcDateText } from './range';

export interface GainerRow {
  symbol: string;
  dollarChange: number;
  percentChange: number;
}

export interface DeclineRow {
  symbol: string;
  dollarImpact: number;
  percentChange: number;
}

export interface SplitCandidate {
  snapshotDate: string;
  symbol: string;
  oldQuantity: number;
  newQuantity: number;
  currentPrice: number;
  currentValue: number;
  splitType: string;
}

export interface AddedPositionRow {
  symbol: string;
  value: number;
  /** Not held at the range's start: a new position, not a larger one. */
  isNew: boolean;
}

/** The heading of the added positions: "New Positions" only when every one is new. */
export function addedPositionsHeading(rows: readonly AddedPositionRow[]): string {
  const fresh = rows.filter((r) => r.isNew).length;
  if (fresh === rows.length) return 'New Positions';
  return fresh === 0 ? 'Increased Positions' : 'New and Increased Positions';
}

export interface ReducedPositionRow {
  symbol: string;
  previousValue: number;
}

export type GainersMode = 'snapshot' | 'basis-adjusted';

export interface HoldingComparison {
  gainers: GainerRow[];
  gainersMode: GainersMode;
  capitalDeclines: DeclineRow[];
  splitCandidates: SplitCandidate[];
  addedPositions: AddedPositionRow[];
  reducedPositions: ReducedPositionRow[];
}

export const emptyHoldingComparison: HoldingComparison = {
  gainers: [],
  gainersMode: 'snapshot',
  capitalDeclines: [],
  splitCandidates: [],
  addedPositions: [],
  reducedPositions: [],
};

type SplitRecord = Pick<SnapshotHolding, 'quantity' | 'currentPrice'>;

const splitPatterns: ReadonlyArray<{ name: string; quantityRatio: number; priceRatio: number }> = [
  { name: '2:1', quantityRatio: 2, priceRatio: 0.5 },
  { name: '3:1', quantityRatio: 3, priceRatio: 0.333 },
  { name: '4:1', quantityRatio: 4, priceRatio: 0.25 },
  { name: '5:1', quantityRatio: 5, priceRatio: 0.2 },
  { name: '3:2', quantityRatio: 1.5, priceRatio: 0.667 },
  { name: '1:2 reverse', quantityRatio: 0.5, priceRatio: 2 },
  { name: '1:3 reverse', quantityRatio: 0.333, priceRatio: 3 },
  { name: '1:4 reverse', quantityRatio: 0.25, priceRatio: 4 },
  { name: '1:5 reverse', quantityRatio: 0.2, priceRatio: 5 },
];

/** A split multiplies the shares and divides the price while the value stays put. */
export function detectSplit(older: SplitRecord, newer: SplitRecord): { detected: boolean; type?: string } {
  const oldQty = older.quantity ?? 0;
  const newQty = newer.quantity ?? 0;
  const oldPrice = older.currentPrice ?? 0;
  const newPrice = newer.currentPrice ?? 0;
  if (oldQty === 0 || newQty === 0 || oldPrice === 0 || newPrice === 0) return { detected: false };
  const quantityRatio = newQty / oldQty;
  const priceRatio = newPrice / oldPrice;
  const valueChange = (newQty * newPrice - oldQty * oldPrice) / (oldQty * oldPrice);
  const match = splitPatterns.find(
    (p) =>
      Math.abs(quantityRatio - p.quantityRatio) / p.quantityRatio < 0.01 &&
      Math.abs(priceRatio - p.priceRatio) / p.priceRatio < 0.1 &&
      Math.abs(valueChange) < 0.1,
  );
  return match ? { detected: true, type: match.name } : { detected: false };
}

/** The price of a holding, or its value per share when the price is missing. */
function priceOf(h: SnapshotHolding): number {
  if (h.currentPrice !== null) return h.currentPrice;
  const value = num(h.totalValue);
  const qty = h.quantity ?? 0;
  return value !== 0 && qty > 0 ? value / qty : 0;
}

function firstBySymbol(holdings: readonly SnapshotHolding[]): Map<string, SnapshotHolding> {
  const index = new Map<string, SnapshotHolding>();
  for (const h of holdings) if (!index.has(h.symbol)) index.set(h.symbol, h);
  return index;
}

/**
 * What changed between two snapshots, holding by holding. The sorts are
 * stable, so ties keep the order in which the snapshot's holdings arrive.
 */
export function compareSnapshotHoldings(
  olderRows: readonly SnapshotHolding[],
  newerRows: readonly SnapshotHolding[],
  newerDate: string | null,
  now: Date = new Date(),
): HoldingComparison {
  // The pending-activity line is no holding: it gains and loses nothing.
  const older = olderRows.filter((h) => !h.pending);
  const newer = newerRows.filter((h) => !h.pending);
  const newerBySymbol = firstBySymbol(newer);
  const olderBySymbol = firstBySymbol(older);
  // A cash position's cost is its value: a deposit or a sale's proceeds
  // swept into it are neither a gain nor a decline.
  const invested = (h: SnapshotHolding) => !h.cash;

  const firstPass = older
    .filter(invested)
    .map((o) => {
      const n = newerBySymbol.get(o.symbol);
      const oldValue = num(o.totalValue);
      const dollarChange = (n ? num(n.totalValue) : 0) - oldValue;
      return { symbol: o.symbol, dollarChange, percentChange: oldValue > 0 ? (dollarChange / oldValue) * 100 : 0 };
    })
    .filter((r) => r.dollarChange > 0)
    .sort((a, b) => b.dollarChange - a.dollarChange);

  const splitCandidates: SplitCandidate[] = [];
  for (const h of newer) {
    const o = olderBySymbol.get(h.symbol);
    if (!o || !h.currentPrice || !o.currentPrice) continue;
    const split = detectSplit(o, h);
    if (!split.detected) continue;
    splitCandidates.push({
      snapshotDate: newerDate || utcDateText(now),
      symbol: h.symbol,
      oldQuantity: o.quantity ?? 0,
      newQuantity: h.quantity ?? 0,
      currentPrice: h.currentPrice,
      currentValue: num(h.totalValue),
      splitType: split.type ?? '',
    });
  }
  const splitSymbols = new Set(splitCandidates.map((s) => s.symbol));

  const declines: DeclineRow[] = [];
  for (const h of newer.filter(invested)) {
    const o = olderBySymbol.get(h.symbol);
    if (!o || splitSymbols.has(h.symbol)) continue;
    const startGain = o.gainLossDollar ?? 0;
    const endGain = h.gainLossDollar ?? 0;
    if (startGain !== 0 && endGain !== 0) {
      const difference = endGain - startGain;
      if (difference >= 0) continue;
      const basis = Math.max(num(o.totalValue) - startGain, num(h.totalValue) - endGain);
      declines.push({ symbol: h.symbol, dollarImpact: difference, percentChange: basis > 0 ? (difference / basis) * 100 : 0 });
    } else if (h.currentPrice && o.currentPrice) {
      const priceChange = h.currentPrice - o.currentPrice;
      if (priceChange >= 0) continue;
      declines.push({
        symbol: h.symbol,
        dollarImpact: (h.quantity ?? 0) * priceChange,
        percentChange: (priceChange / o.currentPrice) * 100,
      });
    }
  }
  const capitalDeclines = declines
    .filter((d) => d.dollarImpact < -100)
    .sort((a, b) => a.dollarImpact - b.dollarImpact)
    .slice(0, 10);

  const addedPositions: AddedPositionRow[] = [];
  for (const h of newer) {
    const before = olderBySymbol.get(h.symbol);
    const increase = (h.quantity ?? 0) - (before?.quantity ?? 0);
    if (increase > 0) addedPositions.push({ symbol: h.symbol, value: increase * priceOf(h), isNew: before === undefined });
  }
  addedPositions.sort((a, b) => b.value - a.value);

  const reducedPositions: ReducedPositionRow[] = [];
  for (const o of older) {
    const decrease = (o.quantity ?? 0) - (newerBySymbol.get(o.symbol)?.quantity ?? 0);
    if (decrease > 0) reducedPositions.push({ symbol: o.symbol, previousValue: decrease * priceOf(o) });
  }
  reducedPositions.sort((a, b) => b.previousValue - a.previousValue);

  let adjusted = false;
  const gainers = firstPass
    .map((row) => {
      const o = olderBySymbol.get(row.symbol);
      const n = newerBySymbol.get(row.symbol);
      const startGain = o?.gainLossDollar ?? 0;
      const endGain = n?.gainLossDollar ?? 0;
      if (!o || !n || startGain === 0 || endGain === 0) return row;
      adjusted = true;
      const gain = basisAdjustedGain(num(o.totalValue), startGain, num(n.totalValue), endGain);
      return { symbol: row.symbol, dollarChange: gain.dollar, percentChange: gain.percent ?? 0 };
    })
    .filter((r) => r.dollarChange > 100)
    .sort((a, b) => b.dollarChange - a.dollarChange)
    .slice(0, 10);

  return {
    gainers,
    gainersMode: adjusted ? 'basis-adjusted' : 'snapshot',
    capitalDeclines,
    splitCandidates,
    addedPositions,
    reducedPositions,
  };
}
