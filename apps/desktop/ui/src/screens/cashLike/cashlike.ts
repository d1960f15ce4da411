import { cashLikeBySymbol } from '../../cashLikeHoldings';
import { formatDollars } from '../../format';
import { knownSum, weightedYield } from '../../income';
import type { CashLikeHolding, PortfolioSymbolRow } from '../../records';

// How the cash-like holdings split between taxable and retirement accounts.

const num = (x: number | null | undefined): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
const known = (x: number | null | undefined): number | null => (typeof x === 'number' && Number.isFinite(x) ? x : null);

export function isRetirementAccount(account: string): boolean {
  return account.includes('IRA') || account.includes('401') || account.includes('Rollover');
}

export interface CashLikeEntry {
  symbol: string;
  description: string;
  category: string;
  taxable: number;
  taxAdvantaged: number;
  total: number;
  /** Null where the yield is unknown; its income is then unknown too. */
  yield12m: number | null;
  yield30day: number | null;
  annualIncome12m: number | null;
  annualIncome30day: number | null;
  isMuni: boolean;
  isKeywordMatch: boolean;
  isUserIncluded: boolean;
}

export interface CashLikeSummary {
  symbols: CashLikeEntry[];
  taxableTotal: number;
  taxAdvantagedTotal: number;
  totalCashLike: number;
  muniTotal: number;
  livingExpenseReady: number;
  /** Over the holdings whose yield of that kind is known; null without any. */
  weightedAvgYield12m: number | null;
  weightedAvgYield30day: number | null;
  totalAnnualIncome12m: number | null;
  totalAnnualIncome30day: number | null;
}

/** The holdings the back end names as cash-like, with why, and their totals. */
export function cashLikeSummary(holdings: readonly PortfolioSymbolRow[], cashLike: readonly CashLikeHolding[]): CashLikeSummary {
  const bySymbol = cashLikeBySymbol(cashLike);
  const symbols = holdings
    .flatMap((h) => {
      const mark = bySymbol.get(h.symbol);
      return mark ? [{ h, mark }] : [];
    })
    .map(({ h, mark }): CashLikeEntry => {
      const category = h.category ?? '';
      let taxable = 0;
      let taxAdvantaged = 0;
      for (const row of h.rows) {
        if (isRetirementAccount(row.account)) taxAdvantaged += num(row.currentValue);
        else taxable += num(row.currentValue);
      }
      return {
        symbol: h.symbol,
        description: h.description ?? '',
        category,
        taxable,
        taxAdvantaged,
        total: num(h.totalValue),
        yield12m: known(h.yield_12_month_trailing),
        yield30day: known(h.yield_30_day_sec),
        annualIncome12m: known(h.yield_12_month_trailing) === null ? null : num(h.estimatedAnnualIncome_low),
        annualIncome30day: known(h.yield_30_day_sec) === null ? null : num(h.estimatedAnnualIncome_high),
        isMuni: category.includes('Municipal'),
        isKeywordMatch: mark.keyword_match,
        isUserIncluded: mark.user_included,
      };
    })
    .sort((a, b) => b.total - a.total);
  const sum = (f: (e: CashLikeEntry) => number, list = symbols) => list.reduce((s, e) => s + f(e), 0);
  const totalCashLike = sum((e) => e.total);
  const weighted = (f: (e: CashLikeEntry) => number | null) => weightedYield(symbols.map((e) => ({ yield: f(e), value: e.total })));
  return {
    symbols,
    taxableTotal: sum((e) => e.taxable),
    taxAdvantagedTotal: sum((e) => e.taxAdvantaged),
    totalCashLike,
    muniTotal: sum((e) => e.total, symbols.filter((e) => e.isMuni)),
    livingExpenseReady: sum((e) => e.total, symbols.filter((e) => e.category.includes('Money Market'))),
    weightedAvgYield12m: weighted((e) => e.yield12m),
    weightedAvgYield30day: weighted((e) => e.yield30day),
    totalAnnualIncome12m: knownSum(symbols.map((e) => e.annualIncome12m)),
    totalAnnualIncome30day: knownSum(symbols.map((e) => e.annualIncome30day)),
  };
}

/** Holdings not yet in the table, matching the search, by symbol. */
export function pickerCandidates(
  holdings: readonly PortfolioSymbolRow[],
  summary: CashLikeSummary,
  search: string,
): PortfolioSymbolRow[] {
  const inTable = new Set(summary.symbols.map((e) => e.symbol.toUpperCase()));
  const q = search.toUpperCase();
  return holdings
    .filter((h) => !inTable.has(h.symbol.toUpperCase()))
    .filter((h) => q === '' || h.symbol.toUpperCase().includes(q) || (h.description ?? '').toUpperCase().includes(q))
    .sort((a, b) => a.symbol.localeCompare(b.symbol));
}

/** What the picker says when it offers nothing: a searched symbol may be in the table already. */
export function pickerEmptyText(summary: CashLikeSummary, search: string): string {
  const q = search.trim().toUpperCase();
  const listed = q === '' ? [] : summary.symbols.filter((e) => e.symbol.toUpperCase().includes(q)).map((e) => e.symbol);
  return listed.length > 0 ? `Already in the table: ${listed.join(', ')}` : 'No symbols found';
}

/** The highlight after a key: it never leaves the list. */
export function moveHighlight(index: number, key: 'ArrowDown' | 'ArrowUp', count: number): number {
  if (key === 'ArrowDown') return Math.min(index + 1, Math.max(count - 1, 0));
  return Math.max(index - 1, 0);
}

/** "$" + en-US grouping, no decimals. */
export function tableDollars(x: number): string {
  return formatDollars(x, 'en-US');
}
