// Shared number, money and date formats. `locale` undefined means the
// webview's default locale; screens that need fixed output pass "en-US".

export const chartPalette = [
  '#0F172A',
  '#F97316',
  '#64748b',
  '#1e3a5f',
  '#ea580c',
  '#94a3b8',
  '#334155',
  '#fb923c',
  '#475569',
  '#c2410c',
] as const;

// One formatter per locale and option set: building an Intl formatter costs
// far more than using one, and toLocaleString builds one on every call.
const formats = new Map<string, Intl.NumberFormat | Intl.DateTimeFormat>();

function keptFormat<F extends Intl.NumberFormat | Intl.DateTimeFormat>(key: string, make: () => F): F {
  let format = formats.get(key);
  if (format === undefined) {
    format = make();
    formats.set(key, format);
  }
  return format as F;
}

/**
 * The text of `x.toLocaleString(locale, { minimumFractionDigits, maximumFractionDigits })`,
 * from a formatter kept for that locale and digit set.
 */
export function groupedNumber(x: number, maxDecimals: number, locale?: string, minDecimals = 0): string {
  const key = `number|${locale ?? '*'}|${minDecimals}|${maxDecimals}`;
  return keptFormat(key, () => new Intl.NumberFormat(locale, { minimumFractionDigits: minDecimals, maximumFractionDigits: maxDecimals })).format(x);
}

/** The text of `date.toLocaleDateString(locale, options)`, from a kept formatter. */
export function localeDateText(date: Date, options: Intl.DateTimeFormatOptions, locale?: string): string {
  // A formatter throws where toLocaleDateString writes this.
  if (Number.isNaN(date.getTime())) return 'Invalid Date';
  const key = `date|${locale ?? '*'}|${JSON.stringify(options)}`;
  return keptFormat(key, () => new Intl.DateTimeFormat(locale, options)).format(date);
}

export const monoFontStack = '"JetBrains Mono", ui-monospace, monospace';

export function chartTextScale(textSize: string): number {
  if (textSize === 'compact') return 0.875;
  if (textSize === 'comfortable') return 1.125;
  return 1;
}

export const moneyMarketSymbols = ['SPAXX', 'FDRXX', 'VMFXX', 'SWVXX', 'VUSXX'] as const;

export const uncategorizedKey = '__uncategorized__';

export function formatMoneyShort(x: number): string {
  if (x >= 1_000_000) return `$${(x / 1_000_000).toFixed(2)}M`;
  if (x >= 1_000) return `$${(x / 1_000).toFixed(0)}k`;
  return `$${x.toFixed(0)}`;
}

export function formatSignedCompact(x: number): string {
  if (x === 0) return '0';
  const n = Math.abs(x);
  let body: string;
  if (n >= 1_000_000) body = `${(n / 1_000_000).toFixed(2)}M`;
  else if (n >= 10_000) body = `${(n / 1_000).toFixed(0)}k`;
  else if (n >= 1_000) body = `${(n / 1_000).toFixed(1)}k`;
  else body = n.toFixed(0);
  return (x > 0 ? '+' : '-') + body;
}

export function formatMoneyMagnitude(x: number, locale?: string): string {
  const v = Math.abs(x);
  if (v >= 1_000_000) return `$${(v / 1_000_000).toFixed(2)}M`;
  if (v >= 1_000) return `$${groupedNumber(Math.round(v), 0, locale)}`;
  return `$${v.toFixed(0)}`;
}

export function compactMoney(x: number): { display: string; full: string } {
  const sign = x < 0 ? '-' : '';
  const v = Math.abs(x);
  const full = `${sign}$${groupedNumber(Math.round(v), 0, 'en-US')}`;
  if (v >= 10_000_000) return { display: `${sign}$${(v / 1_000_000).toFixed(1)}M`, full };
  if (v >= 1_000_000) return { display: `${sign}$${(v / 1_000_000).toFixed(2)}M`, full };
  return { display: full, full };
}

export function percentOf(part: number, whole: number | null | undefined): string {
  if (whole == null || whole === 0) return '0.0';
  return ((part / whole) * 100).toFixed(1);
}

/** A "YYYY-MM-DD" text as local midnight of that day (not UTC midnight). */
export function localDate(text: string): Date {
  const [y, m, d] = text.split('-').map(Number);
  return new Date(y ?? NaN, (m ?? NaN) - 1, d ?? NaN);
}

const shortDateOptions: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric' };

export function formatShortDate(text: string, locale?: string): string {
  return localeDateText(localDate(text), shortDateOptions, locale);
}

export function sampleEvenly<T>(list: readonly T[]): T[] {
  const n = list.length;
  if (n <= 10) return [...list];
  return Array.from({ length: 10 }, (_, s) => list[Math.round((s * (n - 1)) / 9)] as T);
}

export function cleanSymbol(symbol: string): string {
  return symbol.replace(/\*+$/, '').toUpperCase();
}

export function isUncategorized(value: string | null | undefined): boolean {
  if (value == null) return true;
  const trimmed = value.trim();
  return trimmed === '' || trimmed === 'Unknown';
}

// Figures of the Portfolio screen.

/** "$" + the value grouped with no decimals. */
export function formatDollars(x: number, locale?: string): string {
  return `$${groupedNumber(x, 0, locale)}`;
}

/** "$" + the value grouped with at most two decimals. */
export function formatDollarsCents(x: number, locale?: string): string {
  return `$${groupedNumber(x, 2, locale)}`;
}

/** "+$1,234" / "-$1,234": sign, dollar sign, grouped absolute value, no decimals. */
export function formatSignedDollars(x: number, locale?: string): string {
  return (x < 0 ? '-' : '+') + formatDollars(Math.abs(x), locale);
}

/** "+1.23%" / "-1.23%". */
export function formatSignedPercent(x: number): string {
  return `${x >= 0 ? '+' : ''}${x.toFixed(2)}%`;
}

export function formatShares(x: number, locale?: string): string {
  return `${groupedNumber(x, 2, locale)} sh`;
}

/**
 * Builds the formatters of the Portfolio screen ahead of its first draw: the
 * first formatter the page builds costs far more than any later one.
 */
export function warmFormats(): void {
  formatDollars(0);
  formatDollarsCents(0);
  formatShortDate('2000-01-01');
}

/** "▲" for a change of 0 or more, "▼" for a fall. */
export function changeArrow(x: number): string {
  return x >= 0 ? '▲' : '▼';
}
