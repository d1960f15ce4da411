import type { CommandFailure } from '../../errors';
import { countText, formatCount, isUncategorized } from '../../format';
import type { BenchmarkStatus, EnrichmentResult, PortfolioSymbolRow } from '../../records';

// Status texts of the Settings actions.

export interface ActionStatus<T = unknown> {
  busy: boolean;
  message: string;
  result: T | null;
  /** A message that reports neither success nor failure (a cancelled choice). */
  neutral?: boolean;
  /** Why the action failed; `message` then names what failed, said before the cause. */
  failure?: CommandFailure;
}

export const idleStatus: ActionStatus<never> = { busy: false, message: '', result: null };

export function yieldsSummaryLine(r: EnrichmentResult): string {
  return `✓ Updated ${formatCount(r.market_data_updated)} symbols, inserted ${formatCount(r.market_data_inserted)} new records`;
}

export function enrichmentMessage(r: EnrichmentResult): string {
  return `Updated ${formatCount(r.categories_updated)} categories, inserted ${formatCount(r.market_data_inserted)} market data, updated ${formatCount(r.market_data_updated)} existing records`;
}

export function benchmarkMessage(s: BenchmarkStatus): string {
  return `✓ Fetched ${formatCount(s.record_count)} S&P 500 daily prices (${s.earliest_date} to ${s.latest_date})`;
}

/** Import messages: red when they say "failed", else ink. */
export function importMessageColour(message: string): string {
  return message.includes('failed') ? '#c53030' : '#2d3748';
}

/** Maintenance messages: red on failure, else green; the snapshot and benchmark fail with a capital F. */
export function resultMessageColour(message: string, failWord: 'failed' | 'Failed' = 'failed'): string {
  return message.includes(failWord) ? '#c53030' : '#22863a';
}

/** A dialog answer of several paths: the first one; one path as it is. */
export function firstPath(selection: string | string[] | null | undefined): string | null {
  if (selection == null) return null;
  return Array.isArray(selection) ? (selection[0] ?? null) : selection;
}

const namedCategories = 6;

/** What Reset All Categories clears, as its question says it: the holdings' categories, the most held first. */
export function resetCategoriesQuestion(rows: ReadonlyArray<Pick<PortfolioSymbolRow, 'category' | 'pending'>>): string {
  const counts = new Map<string, number>();
  for (const r of rows) {
    if (r.pending || isUncategorized(r.category)) continue;
    const name = r.category.trim();
    counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  const after = "Symbols you no longer hold lose theirs too; you'll need to re-run enrichment after.";
  const held = [...counts.values()].reduce((a, b) => a + b, 0);
  if (held === 0) return `None of your holdings has a category now. ${after}`;
  const named = [...counts].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0]));
  const list = named.slice(0, namedCategories).map(([name, n]) => `${name} (${formatCount(n)})`);
  if (named.length > namedCategories) list.push(`${formatCount(named.length - namedCategories)} more`);
  return `${countText(held, 'holding')} ${held === 1 ? 'loses its' : 'lose their'} category: ${list.join(', ')}. ${after}`;
}
