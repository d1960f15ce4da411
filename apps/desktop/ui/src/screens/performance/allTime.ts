import type { PortfolioSymbolRow } from '../../records';
import { num } from './range';

export interface AllTimeGainerRow {
  symbol: string;
  costBasis: number;
  gainDollar: number;
  gainPercent: number;
}

export interface AllTimeGainers {
  byDollar: AllTimeGainerRow[];
  byPercent: AllTimeGainerRow[];
}

export const noAllTimeGainers: AllTimeGainers = { byDollar: [], byPercent: [] };

/** The five best current holdings by gain and by gain percent; ties keep the holdings' order. */
export function allTimeGainers(holdings: readonly PortfolioSymbolRow[]): AllTimeGainers {
  const rows = holdings
    .filter((h) => num(h.totalGainLoss) > 0 && num(h.totalCostBasis) > 0)
    .map((h) => ({
      symbol: h.symbol,
      costBasis: num(h.totalCostBasis),
      gainDollar: num(h.totalGainLoss),
      gainPercent: num(h.gainLossPercent),
    }));
  return {
    byDollar: [...rows].sort((a, b) => b.gainDollar - a.gainDollar).slice(0, 5),
    byPercent: [...rows].sort((a, b) => b.gainPercent - a.gainPercent).slice(0, 5),
  };
}
