import type { PortfolioSymbolRow } from './records';

// Which holdings count as cash-like: read by the cash-like screen and by the
// split of capital into market and ballast.

export const ballastKeywords = ['Money Market', 'Bond', 'Treasury', 'Treasuries', 'Cash'] as const;

export function cashLikeSetOf(inclusions: readonly string[]): Set<string> {
  return new Set(inclusions.map((s) => s.toUpperCase()));
}

export function matchesBallastKeyword(category: string | null | undefined): boolean {
  const c = category ?? '';
  return ballastKeywords.some((k) => c.includes(k));
}

export function isCashLike(holding: Pick<PortfolioSymbolRow, 'category' | 'symbol'>, cashLikeSet: ReadonlySet<string>): boolean {
  return matchesBallastKeyword(holding.category) || cashLikeSet.has(holding.symbol.toUpperCase());
}
