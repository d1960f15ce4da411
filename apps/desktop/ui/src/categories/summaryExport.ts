import { groupedNumber, percentOf } from '../format';
import { byValueDescending, type CategoryTree } from './groupings';

export const summaryExportMessage = '✓ Category Summation exported as Markdown';

/** UTC date in the name: near midnight it can differ from the "Generated" line. */
export function summaryFileName(now: Date): string {
  return `category-summation-${now.toISOString().slice(0, 10)}.md`;
}

export function categorySummaryMarkdown(tree: CategoryTree, total: number, now: Date, locale?: string): string {
  const money = (x: number) => groupedNumber(x, 2, locale);
  // An empty portfolio reads 0.0 % rather than NaN.
  const share = (x: number) => percentOf(x, total);
  const categories = byValueDescending(tree);
  const lines = [
    '# Category Summation Report',
    '',
    `Generated: ${now.toLocaleDateString(locale)}`,
    '',
    `**Total Portfolio Value:** $${money(total)}`,
    '',
    '## Categories',
    '',
    '| Category | Value | % of Portfolio | Holdings |',
    '|----------|-------|----------------|----------|',
  ];
  for (const [name, c] of categories) lines.push(`| ${name} | $${money(c.value)} | ${share(c.value)}% | ${c.count} |`);
  lines.push('', '## Investment Types by Category', '');
  for (const [name, c] of categories) {
    lines.push(`### ${name}`, '');
    for (const [type, t] of byValueDescending(c.types)) {
      lines.push(`- **${type}**: $${money(t.value)} (${share(t.value)}%, ${t.count} holdings)`);
      if (t.symbols.length > 0) lines.push(`  - Symbols: ${t.symbols.join(', ')}`);
    }
    lines.push('');
  }
  return lines.join('\n');
}
