import type { CashLikeHolding } from './records';

// Which holdings count as cash-like is the back end's to say
// (`list_cashlike_holdings`, by the rule it splits every snapshot by): the
// cash-like screen and the split of capital into market and ballast only
// look its answer up.

/** The back end's cash-like holdings by symbol. */
export function cashLikeBySymbol(cashLike: readonly CashLikeHolding[]): ReadonlyMap<string, CashLikeHolding> {
  return new Map(cashLike.map((h) => [h.symbol, h]));
}
