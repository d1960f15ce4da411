import type { ChartConfiguration, ChartDataset } from 'chart.js';
import { lineChartText } from '../../chartText';
import { formatDollars, formatDollarsCents, formatMoneyTick, localDate, localDateText } from '../../format';
import type { FlowPeriod, IndexPricePoint, SnapshotSummary } from '../../records';
import { num, rangeDays } from './range';
import type { VisibleLines } from './visibleLines';

export interface ChartInput {
  /** Newest first, as the screen holds it. */
  history: readonly SnapshotSummary[];
  range: string;
  /** The counted flows summed per snapshot, as the Dietz answer gives them. */
  flowPeriods: readonly FlowPeriod[];
  benchmark: readonly IndexPricePoint[];
  visible: VisibleLines;
  now: Date;
}

const dayMs = 24 * 60 * 60 * 1000;

/**
 * The local dates the chart draws: the range's first day, each snapshot and
 * benchmark close in the range, and tomorrow, the range's end. A day with
 * nothing on it gets no label.
 */
export function chartDateLabels(range: string, oldestFirst: readonly SnapshotSummary[], now: Date, closeDates: readonly string[] = []): string[] {
  const end = new Date(now);
  end.setDate(end.getDate() + 1);
  const days = rangeDays(range);
  const oldest = oldestFirst[0];
  let start: Date;
  if (days !== null) start = new Date(now.getTime() - days * dayMs);
  else start = oldest ? localDate(oldest.snapshot_date) : new Date(now);
  const [first, last] = [localDateText(start), localDateText(end)];
  const inRange = (d: string) => d >= first && d <= last;
  const dates = new Set([first, ...oldestFirst.map((s) => s.snapshot_date).filter(inRange), ...closeDates.filter(inRange), last]);
  return [...dates].sort();
}

/**
 * Each snapshot's total minus the counted flows dated after the first
 * snapshot and up to it. The snapshots come oldest first; the periods (the
 * flows summed up to each snapshot, oldest first) are walked once beside them.
 */
export function flowAdjustedPoints(oldestFirst: readonly SnapshotSummary[], periods: readonly FlowPeriod[]): Map<string, number> {
  const points = new Map<string, number>();
  const first = oldestFirst[0];
  let next = 0;
  // Flows on or before the first snapshot never count.
  while (first && next < periods.length && (periods[next] as FlowPeriod).end_date <= first.snapshot_date) next++;
  let netFlow = 0;
  for (const s of oldestFirst) {
    for (; next < periods.length && (periods[next] as FlowPeriod).end_date <= s.snapshot_date; next++) {
      netFlow += num((periods[next] as FlowPeriod).net_flow);
    }
    points.set(s.snapshot_date, num(s.total_value) - netFlow);
  }
  return points;
}

/**
 * The portfolio and index values of the first date that has both, so the
 * index line starts at the portfolio's value; without one the raw closes show.
 */
export function benchmarkBases(
  labels: readonly string[],
  snapshots: ReadonlyMap<string, SnapshotSummary>,
  closes: ReadonlyMap<string, number | null>,
): { portfolio: number; benchmark: number } {
  if (closes.size === 0) return { portfolio: 1, benchmark: 1 };
  const shared = labels.find((d) => snapshots.has(d) && closes.has(d));
  if (shared === undefined) return { portfolio: 1, benchmark: 1 };
  return { portfolio: num(snapshots.get(shared)?.total_value) || 1, benchmark: num(closes.get(shared)) || 1 };
}

export function yAxisTick(value: number): string {
  return formatMoneyTick(value, { millions: 2, thousands: 2 });
}

export function tooltipLine(label: string, value: number): string {
  return `${label}: ${formatDollars(value, 'en-US')}`;
}

type LineDataset = ChartDataset<'line', (number | null)[]>;

export function performanceDatasets(input: ChartInput, labels: readonly string[]): LineDataset[] {
  const oldestFirst = [...input.history].reverse();
  const snapshots = new Map(oldestFirst.map((s) => [s.snapshot_date, s]));
  const snapshotPoints = (value: (s: SnapshotSummary) => number | null) =>
    labels.map((d) => {
      const s = snapshots.get(d);
      return s ? value(s) : null;
    });
  const line = { tension: 0, spanGaps: true };
  const sets: LineDataset[] = [];
  const { visible } = input;
  if (visible.total) {
    sets.push({
      ...line,
      label: 'Total Value',
      data: snapshotPoints((s) => s.total_value),
      borderColor: '#0F172A',
      backgroundColor: 'rgba(228, 221, 210, 0.25)',
      fill: 'origin',
      borderWidth: 4,
      order: 2,
    });
  }
  if (visible.flowAdjusted && oldestFirst.length > 0) {
    const adjusted = flowAdjustedPoints(oldestFirst, input.flowPeriods);
    sets.push({
      ...line,
      label: 'Flow-Adjusted Value',
      data: labels.map((d) => adjusted.get(d) ?? null),
      borderColor: '#7C3AED',
      fill: false,
      borderWidth: 3,
    });
  }
  if (visible.inMarket) {
    sets.push({
      ...line,
      label: 'In-Market Value',
      data: snapshotPoints((s) => s.in_market_value),
      borderColor: '#F97316',
      backgroundColor: 'rgba(249, 115, 22, 0.1)',
      fill: false,
      borderWidth: 4,
    });
  }
  if (visible.ballast) {
    sets.push({
      ...line,
      label: 'Ballast Value',
      data: snapshotPoints((s) => s.ballast_value),
      borderColor: '#16A34A',
      backgroundColor: 'rgba(22, 163, 74, 0.1)',
      fill: false,
      borderWidth: 4,
    });
  }
  if (visible.sp500 && input.benchmark.length > 0) {
    const closes = new Map(input.benchmark.map((p) => [p.price_date, p.close_price]));
    const bases = benchmarkBases(labels, snapshots, closes);
    sets.push({
      ...line,
      label: 'S&P 500',
      data: labels.map((d) => {
        const close = closes.get(d);
        return close == null ? null : (close * bases.portfolio) / bases.benchmark;
      }),
      borderColor: '#3B82F6',
      borderDash: [5, 5],
      fill: false,
      borderWidth: 3,
    });
  }
  return sets;
}

const inter = (size: number, weight?: number | 'bold') => ({ family: 'Inter', size, ...(weight ? { weight } : {}) });

export function performanceChartConfig(input: ChartInput): ChartConfiguration<'line', (number | null)[], string> {
  const closeDates = input.visible.sp500 ? input.benchmark.map((p) => p.price_date) : [];
  const labels = chartDateLabels(input.range, [...input.history].reverse(), input.now, closeDates);
  return {
    type: 'line',
    data: { labels, datasets: performanceDatasets(input, labels) },
    options: {
      responsive: true,
      maintainAspectRatio: false,
      // Drawn at once: the library's entry animation held the finished chart
      // back by a second on every visit of the tab.
      animation: false,
      interaction: { mode: 'index', intersect: false },
      plugins: {
        legend: {
          display: true,
          position: 'bottom',
          align: 'start',
          labels: { boxWidth: 12, padding: 20, font: inter(12, 600), color: '#0F172A' },
        },
        tooltip: {
          backgroundColor: '#0F172A',
          titleColor: '#FFFFFF',
          bodyColor: '#FFFFFF',
          borderColor: '#334155',
          borderWidth: 1,
          padding: 10,
          titleFont: inter(13, 'bold'),
          bodyFont: inter(12),
          callbacks: { label: (item) => tooltipLine(item.dataset.label ?? '', item.parsed.y ?? 0) },
        },
      },
      scales: {
        x: { type: 'measuredCategory', grid: { display: false }, ticks: { font: inter(11), color: '#64748B', maxRotation: 0, minRotation: 0 } },
        y: {
          grid: { color: '#E2E8F0' },
          border: { display: false },
          ticks: { font: inter(11), color: '#64748B', callback: (value) => yAxisTick(Number(value)) },
        },
      },
    },
  };
}

/** The chart's text alternative: the portfolio's total over the range and its latest value. */
export function performanceChartText(history: readonly SnapshotSummary[], rangeLabel: string): string {
  const oldestFirst = [...history].reverse().map((s) => ({ date: s.snapshot_date, value: s.total_value }));
  return lineChartText(`Portfolio total value, ${rangeLabel}`, oldestFirst, (v) => formatDollarsCents(v));
}
