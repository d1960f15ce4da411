import { cashLikeBySymbol } from '../cashLikeHoldings';
import { isUncategorized, sharesOf, uncategorizedKey } from '../format';
import type { CashLikeHolding, PortfolioSymbolRow } from '../records';
import { classify, splitAtSeparator, unclassified } from './categoryText';

type Holding = Pick<PortfolioSymbolRow, 'symbol' | 'description' | 'category' | 'totalValue' | 'rows'>;

const value = (h: Pick<Holding, 'totalValue'>): number => h.totalValue ?? 0;

/** The cash-like test: a holding the back end names as cash-like. */
export function cashLikeTest(cashLike: readonly CashLikeHolding[]): (h: Pick<Holding, 'symbol'>) => boolean {
  const bySymbol = cashLikeBySymbol(cashLike);
  return (h) => bySymbol.has(h.symbol);
}

export interface ValuedHolding {
  symbol: string;
  description: string;
  value: number;
}

export interface CapitalSplit {
  inMarketHoldings: ValuedHolding[];
  ballastHoldings: ValuedHolding[];
  /** The pending-activity line, in-market capital as the snapshots count it (it has no category), but no holding. */
  pending: number;
  inMarketTotal: number;
  ballastTotal: number;
}

export function splitCapital(holdings: readonly Holding[], isCashLike: (h: Holding) => boolean, pending = 0): CapitalSplit {
  const inMarket: ValuedHolding[] = [];
  const ballast: ValuedHolding[] = [];
  for (const h of holdings) {
    (isCashLike(h) ? ballast : inMarket).push({ symbol: h.symbol, description: h.description, value: value(h) });
  }
  const byValue = (a: ValuedHolding, b: ValuedHolding) => b.value - a.value;
  inMarket.sort(byValue);
  ballast.sort(byValue);
  const sum = (list: ValuedHolding[]) => list.reduce((s, h) => s + h.value, 0);
  return {
    inMarketHoldings: inMarket,
    ballastHoldings: ballast,
    pending,
    inMarketTotal: sum(inMarket) + pending,
    ballastTotal: sum(ballast),
  };
}

export interface BreakdownEntry {
  key: string;
  value: number;
  /** Symbols counted; the pending line is none. */
  count: number;
  kind: 'category' | 'uncategorized' | 'pending';
}

/** The breakdown's names of what has no category, and of the broker's pending line. */
export const uncategorizedLabel = 'Uncategorized';
export const pendingLabel = 'Pending Activity';

/**
 * Per untrimmed text before the first separator, its value and number of
 * symbols, by value descending (equal values by name, so an order never
 * depends on what came first); then what has no category and the pending
 * line, so that the entries add up to the portfolio's total.
 */
export function categoryBreakdown(holdings: readonly Holding[], pending = 0): BreakdownEntry[] {
  const entries = new Map<string, BreakdownEntry>();
  const uncategorized: BreakdownEntry = { key: uncategorizedLabel, value: 0, count: 0, kind: 'uncategorized' };
  const add = (entry: BreakdownEntry, h: Holding) => {
    entry.value += value(h);
    entry.count += 1;
  };
  for (const h of holdings) {
    if (isUncategorized(h.category)) {
      add(uncategorized, h);
      continue;
    }
    const key = splitAtSeparator(h.category)?.[0] ?? h.category;
    let entry = entries.get(key);
    if (!entry) entries.set(key, (entry = { key, value: 0, count: 0, kind: 'category' }));
    add(entry, h);
  }
  const list = [...entries.values()].sort((a, b) => b.value - a.value || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  if (uncategorized.count > 0) list.push(uncategorized);
  if (pending !== 0) list.push({ key: pendingLabel, value: pending, count: 0, kind: 'pending' });
  return list;
}

export function mainCategoriesOf(holdings: readonly Holding[], explicitCategories: readonly string[]): Set<string> {
  const names = new Set(explicitCategories);
  for (const h of holdings) {
    if (isUncategorized(h.category)) continue;
    const trimmed = h.category.trim();
    const parts = splitAtSeparator(trimmed);
    names.add(parts ? parts[1].trim() : trimmed);
  }
  return names;
}

export interface TypeNode {
  value: number;
  count: number;
  symbols: string[];
}

export interface CategoryNode {
  value: number;
  count: number;
  types: Map<string, TypeNode>;
}

/** Main category (or the uncategorized key) → totals and types, in insertion order. */
export type CategoryTree = Map<string, CategoryNode>;

export function categoryTree(
  holdings: readonly Holding[],
  mainCategories: ReadonlySet<string>,
  explicitCategories: readonly string[],
  customInvestmentTypes: Readonly<Record<string, readonly string[]>>,
): CategoryTree {
  const tree: CategoryTree = new Map();
  const categoryNode = (name: string): CategoryNode => {
    let node = tree.get(name);
    if (!node) tree.set(name, (node = { value: 0, count: 0, types: new Map() }));
    return node;
  };
  const typeNode = (category: CategoryNode, type: string): TypeNode => {
    let node = category.types.get(type);
    if (!node) category.types.set(type, (node = { value: 0, count: 0, symbols: [] }));
    return node;
  };
  const add = (main: string, type: string, h: Holding) => {
    const c = categoryNode(main);
    const t = typeNode(c, type);
    c.value += value(h);
    c.count += h.rows.length;
    t.value += value(h);
    t.count += h.rows.length;
    t.symbols.push(h.symbol);
  };
  for (const h of holdings) if (isUncategorized(h.category)) add(uncategorizedKey, unclassified, h);
  for (const h of holdings) {
    if (isUncategorized(h.category)) continue;
    const { main, type } = classify(h.category, mainCategories);
    add(main, type, h);
  }
  for (const [category, types] of Object.entries(customInvestmentTypes)) {
    const c = categoryNode(category);
    for (const type of types) typeNode(c, type);
  }
  for (const name of explicitCategories) categoryNode(name);
  return tree;
}

export function uncategorizedHoldings(holdings: readonly Holding[]): Array<{ symbol: string; value: number }> {
  return holdings.filter((h) => isUncategorized(h.category)).map((h) => ({ symbol: h.symbol, value: value(h) }));
}

/** Entries by value descending; equal values keep their insertion order. */
export function byValueDescending<T extends { value: number }>(entries: Iterable<[string, T]>): Array<[string, T]> {
  return [...entries].sort((a, b) => b[1].value - a[1].value);
}

export interface CategoryShares {
  /** Each category's share of the whole, in percent, by category name. */
  categories: Map<string, number>;
  /** Each type's share of the whole, by category and type. */
  types: Map<string, Map<string, number>>;
  pending: number;
}

/**
 * Every share of the category view, rounded once: the categories with the
 * pending activity add up to 100.0 %, a category's types to its share.
 */
export function categoryShares(tree: CategoryTree, total: number, pending: number): CategoryShares {
  const categories = byValueDescending(tree);
  const shares = sharesOf([...categories.map(([, c]) => c.value), pending], total);
  const types = new Map(
    categories.map(([name, c], i) => {
      const byType = byValueDescending(c.types);
      const typeShares = sharesOf(
        byType.map(([, t]) => t.value),
        (c.value / (shares[i] ?? 0)) * 100,
      );
      return [name, new Map(byType.map(([type], j) => [type, typeShares[j] ?? 0]))];
    }),
  );
  return {
    categories: new Map(categories.map(([name], i) => [name, shares[i] ?? 0])),
    types,
    pending: shares[categories.length] ?? 0,
  };
}
