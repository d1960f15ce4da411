import { countText, formatDollarsCents, formatPercent, uncategorizedKey } from '../format';
import { byValueDescending, categoryShares, type CategoryTree } from './groupings';

export const summaryExportMessage = '✓ Category Summation exported as Markdown';

/** UTC date in the name: near midnight it can differ from the "Generated" line. */
export function summaryFileName(now: Date): string {
  return `category-summation-${now.toISOString().slice(0, 10)}.md`;
}

const categoryName = (key: string) => (key === uncategorizedKey ? 'Uncategorized' : key);

/**
 * The categories as the screen shows them: money as the screen writes it,
 * and one rounding of every share, so that the rows (with the pending
 * activity the broker counts in the total) add up to 100.0 %.
 */
export function categorySummaryMarkdown(tree: CategoryTree, total: number, pending: number, now: Date, locale?: string): string {
  const money = (x: number) => formatDollarsCents(x, locale);
  const categories = byValueDescending(tree);
  const shares = categoryShares(tree, total, pending);
  const rows = categories.map(([name, c]) => ({
    name: categoryName(name),
    value: c.value,
    share: shares.categories.get(name) ?? 0,
    count: countText(c.count, 'holding'),
  }));
  if (pending !== 0) rows.push({ name: 'Pending activity', value: pending, share: shares.pending, count: '—' });
  const lines = [
    '# Category Summation Report',
    '',
    `Generated: ${now.toLocaleDateString(locale)}`,
    '',
    `**Total Portfolio Value:** ${money(total)}`,
    '',
    '## Categories',
    '',
    '| Category | Value | % of Portfolio | Holdings |',
    '|----------|-------|----------------|----------|',
  ];
  for (const r of rows) lines.push(`| ${r.name} | ${money(r.value)} | ${formatPercent(r.share)} | ${r.count} |`);
  lines.push('', '## Investment Types by Category', '');
  for (const [name, c] of categories) {
    lines.push(`### ${categoryName(name)}`, '');
    for (const [type, t] of byValueDescending(c.types)) {
      const share = shares.types.get(name)?.get(type) ?? 0;
      lines.push(`- **${type}**: ${money(t.value)} (${formatPercent(share)}, ${countText(t.count, 'holding')})`);
      if (t.symbols.length > 0) lines.push(`  - Symbols: ${t.symbols.join(', ')}`);
    }
    lines.push('');
  }
  return lines.join('\n');
}
