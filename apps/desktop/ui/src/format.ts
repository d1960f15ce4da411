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

// US English is written here by hand: the page's first Intl formatter loads
// the locale data, which costs the first screen tens of milliseconds.
const defaultIsUsEnglish = typeof navigator !== 'undefined' && navigator.language === 'en-US';
const isUsEnglish = (locale: string | undefined) => locale === 'en-US' || (locale === undefined && defaultIsUsEnglish);

/** A digit string one unit larger in its last place ("199" → "200", "99" → "100"). */
function incremented(digits: string): string {
  let i = digits.length - 1;
  while (i >= 0 && digits[i] === '9') i--;
  if (i < 0) return `1${'0'.repeat(digits.length)}`;
  return digits.slice(0, i) + String.fromCharCode(digits.charCodeAt(i) + 1) + '0'.repeat(digits.length - i - 1);
}

/**
 * What Intl.NumberFormat("en-US") writes: the shortest decimal digits that
 * read back as x, rounded half away from zero, grouped by thousands with ",".
 */
function usEnglishNumber(x: number, minDecimals: number, maxDecimals: number): string {
  if (Number.isNaN(x)) return 'NaN';
  const sign = x < 0 || Object.is(x, -0) ? '-' : '';
  const a = Math.abs(x);
  if (a === Infinity) return `${sign}∞`;
  const [mantissa = '', exponent = '0'] = String(a).split('e');
  const dot = mantissa.indexOf('.');
  let digits = mantissa.replace('.', '');
  // Digits before the decimal point: at least one, and every digit up to it present.
  let point = (dot < 0 ? mantissa.length : dot) + Number(exponent);
  if (point < 1) {
    digits = '0'.repeat(1 - point) + digits;
    point = 1;
  }
  if (digits.length < point) digits += '0'.repeat(point - digits.length);
  const cut = point + maxDecimals;
  if (digits.length > cut) {
    const up = digits.charCodeAt(cut) >= 53; // "5" and above
    digits = digits.slice(0, cut);
    if (up) {
      const next = incremented(digits);
      point += next.length - digits.length;
      digits = next;
    }
  }
  let fraction = digits.slice(point).padEnd(minDecimals, '0');
  let end = fraction.length;
  while (end > minDecimals && fraction[end - 1] === '0') end--;
  fraction = fraction.slice(0, end);
  const whole = digits.slice(0, point).replace(/^0+(?=\d)/, '');
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, ',');
  return sign + grouped + (fraction === '' ? '' : `.${fraction}`);
}

/**
 * The text of `x.toLocaleString(locale, { minimumFractionDigits, maximumFractionDigits })`,
 * from a formatter kept for that locale and digit set.
 */
export function groupedNumber(x: number, maxDecimals: number, locale?: string, minDecimals = 0): string {
  if (isUsEnglish(locale)) return usEnglishNumber(x, minDecimals, maxDecimals);
  const key = `number|${locale ?? '*'}|${minDecimals}|${maxDecimals}`;
  return keptFormat(key, () => new Intl.NumberFormat(locale, { minimumFractionDigits: minDecimals, maximumFractionDigits: maxDecimals })).format(x);
}

const shortMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** "Mar 5" or "Mar 5, 2024" for the two date forms the screens use, else nothing. */
function usEnglishDate(date: Date, options: Intl.DateTimeFormatOptions): string | null {
  const { month, day, year, ...others } = options;
  if (month !== 'short' || day !== 'numeric' || Object.keys(others).length > 0) return null;
  const text = `${shortMonths[date.getMonth()]} ${date.getDate()}`;
  if (year === undefined) return text;
  const y = date.getFullYear();
  return year === 'numeric' && y >= 1000 && y <= 9999 ? `${text}, ${y}` : null;
}

/** The text of `date.toLocaleDateString(locale, options)`, from a kept formatter. */
export function localeDateText(date: Date, options: Intl.DateTimeFormatOptions, locale?: string): string {
  // A formatter throws where toLocaleDateString writes this.
  if (Number.isNaN(date.getTime())) return 'Invalid Date';
  const usEnglish = isUsEnglish(locale) ? usEnglishDate(date, options) : null;
  if (usEnglish !== null) return usEnglish;
  const key = `date|${locale ?? '*'}|${JSON.stringify(options)}`;
  return keptFormat(key, () => new Intl.DateTimeFormat(locale, options)).format(date);
}

export const monoFontStack = '"JetBrains Mono", ui-monospace, monospace';

export function chartTextScale(textSize: string): number {
  if (textSize === 'compact') return 0.875;
  if (textSize === 'comfortable') return 1.125;
  return 1;
}

export const uncategorizedKey = '__uncategorized__';

/** The minus of every negative figure the page writes: a true minus sign, before any "$". */
export const minus = '\u2212';

/**
 * Every money amount on screen: whole dollars or exactly two decimals,
 * grouped by thousands, a loss with its minus before the "$" ("−$12,705")
 * and, when `signed`, a gain with its "+". An amount that rounds to zero
 * carries no minus.
 */
export function formatMoney(x: number, { cents = false, signed = false, locale }: { cents?: boolean; signed?: boolean; locale?: string } = {}): string {
  const decimals = cents ? 2 : 0;
  const body = groupedNumber(Math.abs(x), decimals, locale, decimals);
  return `${lossSign(x, body) || (signed ? '+' : '')}$${body}`;
}

/**
 * Money in an exported file, for other programs to read: two decimals,
 * grouped, en-US, with an ASCII minus ("-$7.50") and, when `signed`, a "+".
 */
export function formatFileMoney(x: number, { signed = false }: { signed?: boolean } = {}): string {
  const body = groupedNumber(Math.abs(x), 2, 'en-US', 2);
  return `${lossSign(x, body) ? '-' : signed ? '+' : ''}$${body}`;
}

/** The minus of a figure written as `body`: none when it rounds to zero. */
const lossSign = (x: number, body: string) => (x < 0 && /[1-9]/.test(body) ? minus : '');

// The compact branches are chosen by the rounded figure, so that 999.6 is
// "$1k" and 999,600 "$1.00M", never a four-digit "$1000" or "$1000k".

/** "$1.25M", "$12k", "$80"; when `signed`, a gain with its "+" ("+$12k"). */
export function formatMoneyShort(x: number, { signed = false }: { signed?: boolean } = {}): string {
  const n = Math.abs(x);
  let body: string;
  if (n >= 999_500) body = `${(n / 1_000_000).toFixed(2)}M`;
  else if (n >= 999.5) body = `${(n / 1_000).toFixed(0)}k`;
  else body = n.toFixed(0);
  return `${lossSign(x, body) || (signed ? '+' : '')}$${body}`;
}

/**
 * A chart's money axis label: millions and thousands with the decimals the
 * chart asks for ("$1.5M", "$250k"), smaller amounts in whole dollars.
 */
export function formatMoneyTick(value: number, decimals: { millions: number; thousands: number }): string {
  if (value >= 1_000_000) return `$${(value / 1_000_000).toFixed(decimals.millions)}M`;
  if (value >= 1000) return `$${(value / 1000).toFixed(decimals.thousands)}k`;
  return formatMoney(value, { locale: 'en-US' });
}

/** A trade's price in a chart's tooltip: "$1.2k" from a thousand, else whole dollars ("$87"). */
export function formatTradePrice(p: number): string {
  return p >= 1000 ? `$${(p / 1000).toFixed(1)}k` : `$${p.toFixed(0)}`;
}

export function compactMoney(x: number): { display: string; full: string } {
  const v = Math.abs(x);
  const rounded = groupedNumber(Math.round(v), 0, 'en-US');
  const sign = lossSign(x, rounded);
  const full = `${sign}$${rounded}`;
  // Past a thousand million the figure is in thousand millions, grouped as the
  // full amount is; chosen by the rounded figure, so never "$1000.0M".
  if (v >= 999_950_000) return { display: `${sign}$${groupedNumber(v / 1_000_000_000, 2, 'en-US', 2)}B`, full };
  if (v >= 10_000_000) return { display: `${sign}$${(v / 1_000_000).toFixed(1)}M`, full };
  if (v >= 1_000_000) return { display: `${sign}$${(v / 1_000_000).toFixed(2)}M`, full };
  return { display: full, full };
}

export function percentOf(part: number, whole: number | null | undefined): string {
  if (whole == null || whole === 0) return '0.0';
  return ((part / whole) * 100).toFixed(1);
}

/**
 * The shares of `parts` in `whole`, in percent to one decimal, rounded once
 * for all of them: the largest remainders take the tenths left over, so the
 * shares add up to the rounded share of their sum (100.0 when the parts make
 * up the whole), as a total line beside them shows it.
 */
export function sharesOf(parts: readonly number[], whole: number): number[] {
  if (whole === 0 || !Number.isFinite(whole)) return parts.map(() => 0);
  const tenths = parts.map((p) => (p / whole) * 1000);
  const floors = tenths.map(Math.floor);
  const target = Math.round(tenths.reduce((a, b) => a + b, 0));
  let left = target - floors.reduce((a, b) => a + b, 0);
  const order = tenths.map((t, i) => ({ i, rest: t - (floors[i] as number) })).sort((a, b) => b.rest - a.rest);
  for (const { i } of order) {
    if (left <= 0) break;
    floors[i] = (floors[i] as number) + 1;
    left -= 1;
  }
  return floors.map((f) => f / 10);
}

/** A "YYYY-MM-DD" text as local midnight of that day (not UTC midnight). */
export function localDate(text: string): Date {
  const [y, m, d] = text.split('-').map(Number);
  return new Date(y ?? NaN, (m ?? NaN) - 1, d ?? NaN);
}

const shortDateOptions: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric' };
const dateTimeOptions: Intl.DateTimeFormatOptions = { year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' };

/** A moment as `date.toLocaleString(locale)` writes it: "12/18/2026, 3:41:07 AM". */
export function localeDateTimeText(date: Date, locale?: string): string {
  return localeDateText(date, dateTimeOptions, locale);
}

export function formatShortDate(text: string, locale?: string): string {
  return localeDateText(localDate(text), shortDateOptions, locale);
}

export function sampleEvenly<T>(list: readonly T[]): T[] {
  const n = list.length;
  if (n <= 10) return [...list];
  return Array.from({ length: 10 }, (_, s) => list[Math.round((s * (n - 1)) / 9)] as T);
}

export function isUncategorized(value: string | null | undefined): boolean {
  if (value == null) return true;
  const trimmed = value.trim();
  return trimmed === '' || trimmed === 'Unknown';
}

// Figures of the Portfolio screen.

/** Whole dollars, grouped: "$1,235", "−$1,235". */
export function formatDollars(x: number, locale?: string): string {
  return formatMoney(x, { locale });
}

/** An amount with cents, ungrouped and without "$": "259.98", as the host writes it in its refusals. */
export function formatPlainCents(x: number): string {
  return x.toFixed(2);
}

/** Dollars and cents, grouped: "$1,234.50", "−$7.50". */
export function formatDollarsCents(x: number, locale?: string): string {
  return formatMoney(x, { cents: true, locale });
}

/** A change: "+$1,234" / "−$1,234". */
export function formatSignedDollars(x: number, locale?: string): string {
  return formatMoney(x, { signed: true, locale });
}

/** A percent with the minus money takes: "2.6%" / "−2.6%"; one that rounds to zero has none. */
export function formatPercent(x: number, decimals = 1): string {
  const body = Math.abs(x).toFixed(decimals);
  return `${lossSign(x, body)}${body}%`;
}

/** A figure the back end wrote as text ("-2.30%"), with the minus every other figure carries; "--" stays. */
export function withTrueMinus(text: string): string {
  return text.replace(/^-(?=[\d$.])/, minus);
}

/** A change in percent: "+1.23%" / "−1.23%". */
export function formatSignedPercent(x: number, decimals = 2): string {
  const text = formatPercent(x, decimals);
  return Number.isNaN(x) || text.startsWith(minus) ? text : `+${text}`;
}

/** What a gain that is not known reads (a holding whose file gave no cost). */
export const unknownGain = '--';

/** What a gain of exactly nothing reads (a cash position): a known figure, neither "--" nor a green "+$0". */
export const zeroGain = '$0.00';

/** A gain and its percent: "+$1,234 (+5.00%)", the percent left out when there is none; unknown, "--"; none, "$0.00". */
export function formatGain(gain: number | null, percent: number | null, locale?: string): string {
  if (gain === null) return unknownGain;
  if (formatMoney(gain, { cents: true }) === zeroGain) return zeroGain;
  const dollars = formatSignedDollars(gain, locale);
  return percent === null ? dollars : `${dollars} (${formatSignedPercent(percent)})`;
}

export function formatShares(x: number, locale?: string): string {
  return `${groupedNumber(x, 2, locale)} sh`;
}

/**
 * Builds the formatters of the Portfolio screen ahead of its first draw when
 * the page's locale needs them: the first costs far more than any later one.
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

/** "VTI" for one symbol, "3 symbols" for several. */
export function symbolsLabel(symbols: readonly string[]): string {
  return symbols.length === 1 ? (symbols[0] as string) : `${symbols.length} symbols`;
}

/** A count with its noun in the right number: "1 account", "3 accounts". */
export function countText(n: number, one: string, many = `${one}s`): string {
  return `${n} ${n === 1 ? one : many}`;
}

// What is neither money nor a share, each in the one form its place takes.

/** A count the user reads: "12". */
export function formatCount(n: number): string {
  return String(n);
}

/** Units of a holding, to a fixed number of decimals: "12.500". */
export function formatUnits(q: number, decimals: number): string {
  return q.toFixed(decimals);
}

/** A proposal's score, from 0 to 1, to two decimals: "0.85". */
export function formatScore(x: number): string {
  return x.toFixed(2);
}

/** A calendar year: "2024". */
export function formatYear(year: number): string {
  return String(year);
}

/** A whole percent on a chart's axis: "+10%", "0%", "-5%". */
export function formatPercentTick(x: number): string {
  return `${x > 0 ? '+' : ''}${Math.round(x)}%`;
}

/** A number as an input field takes it (a bound, a value to edit): ASCII digits, `decimals` of them. */
export function inputNumber(x: number, decimals: number): string {
  return x.toFixed(decimals);
}

/** A local day as "YYYY-MM-DD". */
export function localDateText(date: Date): string {
  const pad = (n: number, width: number) => String(n).padStart(width, '0');
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/**
 * A number in a text the program reads and the user never does (a React key,
 * an element's id, a stored value), as JavaScript writes it.
 */
export function machineText(x: number): string {
  return String(x);
}

/** A CSS length in pixels: "12px". */
export function cssPixels(x: number): string {
  return `${x}px`;
}

/** An SVG path's data from its commands, each a letter and its points: "M0,0 C1,0 1,5 2,5 Z". */
export function svgPath(commands: readonly (readonly [string, ...(readonly [number, number])[]])[]): string {
  return commands.map(([letter, ...points]) => letter + points.map(([x, y]) => `${x},${y}`).join(' ')).join(' ');
}
