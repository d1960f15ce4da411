import { lineChartText } from '../../chartText';
import { formatDollars, formatDollarsCents, formatMoneyTick, formatPercentTick, formatSignedDollars, formatSignedPercent, formatTradePrice, formatUnits, localDate, localeDateText } from '../../format';
import type { SleevePerformancePoint, SleeveSymbolValuePoint, SleeveTransaction, SleeveValuePoint } from '../../records';

export type SleeveChartMode = 'value' | 'change' | 'return';

export const chartModes: ReadonlyArray<{ mode: SleeveChartMode; label: string; title: string; caption: string }> = [
  { mode: 'value', label: 'Value', title: 'Total sleeve value over time.', caption: 'Chart Y-axis: $ — sleeve size over time' },
  {
    mode: 'change',
    label: 'Change',
    title: 'Change in value since tracking began. Includes contributions and market movement.',
    caption: 'Chart Y-axis: % — value vs. first snapshot',
  },
  {
    mode: 'return',
    label: 'Return',
    title: 'Return on invested capital. Early history may be approximate.',
    caption: 'Chart Y-axis: % — value vs. cost basis',
  },
];

export interface ChartLine {
  label: string;
  data: Array<number | null>;
  kind: 'main' | 'member' | 'approximate';
  rank?: number;
}

export interface SleeveChartModel {
  labels: string[];
  lines: ChartLine[];
  /** Per label: value, cost basis, return, change. */
  values: Array<number | null>;
  costBasis: Array<number | null>;
  returns: Array<number | null>;
  changes: Array<number | null>;
  base: { value: number; date: string } | null;
  transactionsByDate: Map<string, SleeveTransaction[]>;
}

export interface ChartInputs {
  name: string;
  valueHistory: readonly SleeveValuePoint[];
  performance: readonly SleevePerformancePoint[];
  symbolHistory: readonly SleeveSymbolValuePoint[];
  transactions: readonly SleeveTransaction[];
}

/** The top three members by their latest value (ties in the order first met). */
export function topMembers(labels: readonly string[], symbolHistory: readonly SleeveSymbolValuePoint[]): string[] {
  const bySymbol = new Map<string, Map<string, number>>();
  for (const p of symbolHistory) {
    let dates = bySymbol.get(p.symbol);
    if (!dates) bySymbol.set(p.symbol, (dates = new Map()));
    if (p.totalValue != null) dates.set(p.snapshotDate, p.totalValue);
  }
  const latest = [...bySymbol].map(([symbol, dates]) => {
    const date = [...labels].reverse().find((d) => dates.has(d));
    return { symbol, value: date === undefined ? 0 : (dates.get(date) as number) };
  });
  return latest
    .sort((a, b) => b.value - a.value)
    .slice(0, 3)
    .map((m) => m.symbol);
}

/** Null when the mode draws no chart (change without a base point, return with fewer than two points). */
export function sleeveChartModel(input: ChartInputs, mode: SleeveChartMode): SleeveChartModel | null {
  const labels = input.valueHistory.map((p) => p.snapshotDate);
  const values = input.valueHistory.map((p) => p.totalValue);
  const perf = new Map(input.performance.map((p) => [p.snapshotDate, p]));
  const costBasis = labels.map((d) => perf.get(d)?.totalCostBasis ?? null);
  const returns = labels.map((d) => perf.get(d)?.gainLossPercent ?? null);
  const approximate = labels.map((d) => perf.get(d)?.isApproximate === 1);
  const baseIndex = values.findIndex((v) => v != null && v > 0);
  const base = baseIndex < 0 ? null : { value: values[baseIndex] as number, date: labels[baseIndex] as string };
  const changes = values.map((v, i) => (base && i >= baseIndex && v != null ? ((v - base.value) / base.value) * 100 : null));
  // Only the trades on the chart's dates: the tooltip shows no others, and
  // the model lives as long as its chart.
  const transactionsByDate = new Map<string, SleeveTransaction[]>(labels.map((d) => [d, []]));
  for (const t of input.transactions) transactionsByDate.get(t.order_date)?.push(t);
  for (const [date, trades] of transactionsByDate) if (trades.length === 0) transactionsByDate.delete(date);
  const model = { labels, values, costBasis, returns, changes, base, transactionsByDate };
  if (mode === 'value') {
    const members = topMembers(labels, input.symbolHistory).map((symbol, rank) => {
      const byDate = new Map(input.symbolHistory.filter((p) => p.symbol === symbol).map((p) => [p.snapshotDate, p.totalValue]));
      return { label: symbol, data: labels.map((d) => byDate.get(d) ?? null), kind: 'member' as const, rank };
    });
    return { ...model, lines: [{ label: input.name, data: values, kind: 'main' }, ...members] };
  }
  if (mode === 'change') {
    if (!base) return null;
    return { ...model, lines: [{ label: input.name, data: changes, kind: 'main' }] };
  }
  if (input.performance.length < 2) return null;
  const q = returns.findIndex((r, i) => r != null && !approximate[i]);
  const early = returns.map((r, i) => (q < 0 || i <= q ? r : null));
  const exact = returns.map((r, i) => (q >= 0 && i >= q ? r : null));
  return {
    ...model,
    lines: [
      { label: input.name, data: early, kind: 'approximate' },
      { label: input.name, data: exact, kind: 'main' },
    ],
  };
}

export interface Marker {
  date: string;
  action: string;
  count: number;
  height: number;
}

/** One marker per order date and action, at the first entry's height in the mode. */
export function transactionMarkers(model: SleeveChartModel, transactions: readonly SleeveTransaction[], mode: SleeveChartMode): Marker[] {
  const heights = mode === 'return' ? model.returns : mode === 'change' ? model.changes : model.values;
  // The first label of each date, found once.
  const labelIndex = new Map<string, number>();
  model.labels.forEach((date, i) => {
    if (!labelIndex.has(date)) labelIndex.set(date, i);
  });
  const groups = new Map<string, Marker | null>();
  for (const t of transactions) {
    const key = `${t.order_date}|${t.action_type}`;
    const group = groups.get(key);
    if (group) group.count++;
    if (group !== undefined) continue;
    const index = labelIndex.get(t.order_date);
    const height = index === undefined ? null : heights[index];
    // A trade off the chart's dates, or where the mode draws no point, has no marker.
    groups.set(key, height == null ? null : { date: t.order_date, action: t.action_type, count: 1, height });
  }
  return [...groups.values()].filter((m): m is Marker => m !== null);
}

const usd = (x: number) => formatDollars(x, 'en-US');

export const signedDollars = (x: number): string => formatSignedDollars(x, 'en-US');

export function formatQuantity(q: number): string {
  const n = Math.abs(q);
  if (q === 0) return '0';
  return formatUnits(q, n >= 100 ? 0 : n >= 1 ? 1 : 2);
}

export function transactionLine(t: SleeveTransaction): string {
  return `${t.action_type} ${t.symbol} ${formatQuantity(t.net_quantity ?? 0)} @ ${formatTradePrice(t.weighted_avg_price ?? 0)}`;
}

export function sinceText(date: string): string {
  return localeDateText(localDate(date), { month: 'short', day: 'numeric', year: 'numeric' }, 'en-US');
}

/** A change as the other screens write it: the signed amount, its percent beside it ("−$100 (−10.00%)"). */
const changeLine = (dollars: number, percent: number) => `${signedDollars(dollars)} (${formatSignedPercent(percent)})`;

/** The lines of the tooltip before and after the per-line texts, for label index i. */
export function tooltipExtras(model: SleeveChartModel, mode: SleeveChartMode, i: number): { before: string[]; after: string[] } {
  const before: string[] = [];
  const v = model.values[i] ?? null;
  if (mode === 'change') {
    const k = model.changes[i];
    if (k != null) {
      const dollars = v != null && model.base && model.base.value > 0 ? v - model.base.value : 0;
      before.push(changeLine(dollars, k));
    }
    if (v != null) before.push(`Value: ${usd(v)}`);
    if (model.base) before.push(`Since ${sinceText(model.base.date)}`);
  } else if (mode === 'return') {
    const r = model.returns[i];
    const c = model.costBasis[i] ?? null;
    if (r != null) before.push(changeLine(v != null && c != null ? v - c : 0, r));
    if (c != null) before.push(`Capital deployed: ${usd(c)}`);
    if (v != null) before.push(`Value: ${usd(v)}`);
  }
  const trades = model.transactionsByDate.get(model.labels[i] ?? '') ?? [];
  const after = trades.length > 0 ? ['─────────', ...trades.map(transactionLine)] : [];
  return { before, after };
}

export function valueLineText(label: string, value: number | null | undefined): string | null {
  return value == null ? null : `${label}: ${usd(value)}`;
}

export function yTickText(value: number, mode: SleeveChartMode): string {
  if (mode !== 'value') return formatPercentTick(value);
  return formatMoneyTick(value, { millions: 1, thousands: 0 });
}

const niceFactors = [1, 2, 2.5, 5];

/** Axis ticks at the finest round step (at most `maxTicks` of them) whose
    labels all differ, so a coarse label never repeats down the axis. */
export function distinctTicks(min: number, max: number, label: (value: number) => string, maxTicks = 8): number[] {
  if (!(max > min)) return [min];
  const rough = (max - min) / maxTicks;
  for (let power = Math.floor(Math.log10(rough)); power < 20; power++) {
    for (const factor of niceFactors) {
      const step = factor * 10 ** power;
      if (step < rough) continue;
      const ticks: number[] = [];
      // A tick is k steps, worked out in whole numbers: 3 × 0.1 is 0.3, not 0.30000000000000004.
      const at = (k: number) => (power < 0 ? (k * factor) / 10 ** -power : k * factor * 10 ** power);
      for (let k = Math.ceil(min / step); at(k) <= max; k++) ticks.push(at(k));
      const labels = ticks.map(label);
      if (labels.every((text, i) => i === 0 || text !== labels[i - 1])) return ticks;
    }
  }
  return [min, max];
}

/** The sleeve chart's text alternative: what its mode plots and the latest figure. */
export function sleeveChartText(name: string, model: Pick<SleeveChartModel, 'labels' | 'values' | 'changes' | 'returns'>, mode: SleeveChartMode): string {
  const series = mode === 'value' ? model.values : mode === 'change' ? model.changes : model.returns;
  const what = { value: 'value', change: 'change in value since the first snapshot', return: 'return on cost basis' }[mode];
  const figure = mode === 'value' ? (v: number) => formatDollarsCents(v) : formatSignedPercent;
  return lineChartText(`${name} sleeve ${what}`, model.labels.map((date, i) => ({ date, value: series[i] })), figure);
}
