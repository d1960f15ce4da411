import { sankey } from 'd3-sankey';
import { chartPalette, formatDollarsCents, formatMoneyShort, formatPercent, formatShortDate, localDate, localeDateText, minus, machineText, sampleEvenly, sharesOf, svgPath } from '../../format';
import type { FlowFigures, SleeveFlowPeriod, SleeveSummary, SleeveValuePoint } from '../../records';

type Series<T> = Readonly<Record<string, readonly T[]>>;

export type FlowRecord = FlowFigures;

export interface SleeveFlowRecord extends FlowRecord {
  isNew: boolean;
}

export interface PeriodRecord {
  dateA: string;
  dateB: string;
  sleeves: Record<string, SleeveFlowRecord>;
  portfolio: FlowRecord;
}

/** The host's periods with each sleeve's figures by its name, as the card looks them up. */
export function periodRecords(periods: readonly SleeveFlowPeriod[]): PeriodRecord[] {
  return periods.map((p) => ({
    dateA: p.dateA,
    dateB: p.dateB,
    sleeves: Object.fromEntries(p.sleeves.map((s) => [s.name, { ...s.figures, isNew: s.isNew }])),
    portfolio: p.portfolio,
  }));
}

/** The snapshot dates the diagram draws its columns at. */
export function flowDates(sleeves: readonly SleeveSummary[], valueHistory: Series<SleeveValuePoint>): string[] {
  return sampleEvenly(historyDates(sleeves, valueHistory));
}

export const flowMargin = { top: 28, right: 140, bottom: 52, left: 80 } as const;

/** The room left and right of the columns, for each side's figures. */
export interface SideMargins {
  left: number;
  right: number;
}
const nodeWidth = 5;
const nodePadding = 38;
const relaxations = 6;

export interface FlowNode {
  id: string;
  name: string;
  colIdx: number;
  date: string;
  value: number;
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

export interface FlowLink {
  source: FlowNode;
  target: FlowNode;
  value: number;
  sleeveName: string;
}

export interface IntervalZone {
  intervalIdx: number;
  x: number;
  width: number;
  sleeveZones: Record<string, { y0: number; y1: number }>;
}

export interface FlowLayout {
  sampledDates: string[];
  orderedNames: string[];
  colorMap: Record<string, string>;
  nodes: FlowNode[];
  links: FlowLink[];
  columnShares: Array<Record<string, number>>;
  intervalZones: IntervalZone[];
}

/** Distinct snapshot dates of the sleeves' loaded value histories, sorted as text. */
export function historyDates(sleeves: readonly SleeveSummary[], valueHistory: Series<SleeveValuePoint>): string[] {
  const dates = new Set<string>();
  for (const s of sleeves) for (const p of valueHistory[s.sleeveId] ?? []) dates.add(p.snapshotDate);
  return [...dates].sort();
}

/**
 * Columns stand at our own x positions (one per sampled date, empty ones
 * included) and every block's height follows its own value; d3-sankey
 * places the blocks vertically. A column without blocks is simply skipped,
 * never an error.
 */
export function layoutFlow(
  sleeves: readonly SleeveSummary[],
  valueHistory: Series<SleeveValuePoint>,
  width: number,
  height: number,
  sides: SideMargins = flowMargin,
): FlowLayout | null {
  const sampledDates = flowDates(sleeves, valueHistory);
  if (sleeves.length === 0 || sampledDates.length < 2) return null;
  const ordered = [...sleeves].sort((a, b) => (b.totalValue ?? 0) - (a.totalValue ?? 0));
  const orderedNames = ordered.map((s) => s.name);
  const colorMap: Record<string, string> = {};
  orderedNames.forEach((name, i) => (colorMap[name] = chartPalette[i % chartPalette.length] as string));

  const n = sampledDates.length;
  const [x0, y0, x1, y1] = [sides.left, flowMargin.top, width - sides.right, height - flowMargin.bottom];
  // Too narrow for the margins (a container not laid out yet): nothing to draw.
  if (x1 - x0 - nodeWidth <= 0 || y1 <= y0) return null;
  const step = (x1 - x0 - nodeWidth) / (n - 1);
  const columns: FlowNode[][] = sampledDates.map((date, k) => {
    const left = x0 + k * step;
    return ordered.flatMap((s) => {
      const value = valueHistory[s.sleeveId]?.find((p) => p.snapshotDate === date)?.totalValue ?? 0;
      return value > 0 ? [{ id: `${machineText(k)}:${s.name}`, name: s.name, colIdx: k, date, value, x0: left, x1: left + nodeWidth, y0: 0, y1: 0 }] : [];
    });
  });
  const nodes = columns.flat();
  if (nodes.length === 0) return null;

  const links: FlowLink[] = [];
  for (let k = 0; k + 1 < n; k++) {
    for (const source of columns[k] as FlowNode[]) {
      const target = (columns[k + 1] as FlowNode[]).find((t) => t.name === source.name);
      if (!target) continue;
      links.push({ source, target, value: Math.max(target.value, 1), sleeveName: source.name });
    }
  }

  placeBlocks(columns, links, [
    [x0, y0],
    [x1, y1],
  ]);
  // Shares of the sleeved capital at each date, rounded once per column.
  const columnShares = columns.map((column) => {
    const shares = sharesOf(
      column.map((node) => node.value),
      column.reduce((s, node) => s + node.value, 0),
    );
    return Object.fromEntries(column.map((node, i) => [node.name, shares[i] ?? 0]));
  });
  const intervalZones: IntervalZone[] = [];
  for (let k = 0; k + 1 < n; k++) {
    const [a, b] = [columns[k] as FlowNode[], columns[k + 1] as FlowNode[]];
    if (a.length === 0 || b.length === 0) continue;
    const x = (a[0] as FlowNode).x1;
    const sleeveZones: IntervalZone['sleeveZones'] = {};
    for (const left of a) {
      const right = b.find((node) => node.name === left.name);
      if (right) sleeveZones[left.name] = { y0: Math.min(left.y0, right.y0), y1: Math.max(left.y1, right.y1) };
    }
    intervalZones.push({ intervalIdx: k, x, width: (b[0] as FlowNode).x0 - x, sleeveZones });
  }
  return { sampledDates, orderedNames, colorMap, nodes, links, columnShares, intervalZones };
}

type Block = { id: string; layer: number; fixedValue: number };
type Band = { source: string; target: string; value: number };

/**
 * Places the blocks vertically with d3-sankey: stacked in the given order,
 * the free space spread, then relaxed toward the neighbouring block of the
 * same sleeve with collisions resolved in order. The library counts its
 * columns along the links and fails on an empty one, so it sees only the
 * filled columns, chained by weightless links where no sleeve runs through:
 * a link of value 0 pulls no block, though a block that gets one beside its
 * band lines that band up half a padding off. Each block keeps its own value
 * and x.
 */
function placeBlocks(columns: readonly FlowNode[][], links: readonly FlowLink[], extent: [[number, number], [number, number]]): void {
  const filled = columns.filter((c) => c.length > 0);
  const blocks: Block[] = filled.flatMap((column, layer) => column.map((node) => ({ id: node.id, layer, fixedValue: node.value })));
  const bands: Band[] = links.map((l) => ({ source: l.source.id, target: l.target.id, value: l.value }));
  let reached = filled[0] as FlowNode[];
  for (const column of filled.slice(1)) {
    const next = column.filter((node) => links.some((l) => l.target === node && reached.includes(l.source)));
    if (next.length > 0) {
      reached = next;
      continue;
    }
    // No block reached so far goes on here, so the link leaves from a block without a band onward.
    const target = column.find((node) => !links.some((l) => l.target === node)) ?? (column[0] as FlowNode);
    bands.push({ source: (reached[0] as FlowNode).id, target: target.id, value: 0 });
    reached = [target];
  }
  const { nodes } = sankey<Block, Band>()
    .nodeId((b) => b.id)
    .nodeAlign((b) => b.layer)
    .nodeSort(null)
    .nodeWidth(nodeWidth)
    .nodePadding(nodePadding)
    .extent(extent)
    .iterations(relaxations)({ nodes: blocks, links: bands });
  filled.flat().forEach((node, i) => {
    const placed = nodes[i] as (typeof nodes)[number];
    node.y0 = placed.y0 as number;
    node.y1 = placed.y1 as number;
  });
}

/** Closed band from the source's right edge to the target's left edge over both blocks' full height. */
export function bandPath(link: FlowLink): string {
  const { source: s, target: t } = link;
  const m = (s.x1 + t.x0) / 2;
  return svgPath([
    ['M', [s.x1, s.y0]],
    ['C', [m, s.y0], [m, t.y0], [t.x0, t.y0]],
    ['L', [t.x0, t.y1]],
    ['C', [m, t.y1], [m, s.y1], [s.x1, s.y1]],
    ['Z'],
  ]);
}

/** Tag text in ink on the light palette colours, white on the dark ones. */
export function tagTextColor(color: string): string {
  return ['#F97316', '#ea580c', '#fb923c', '#94a3b8', '#c2410c'].includes(color) ? '#0F172A' : '#FFFFFF';
}

/** Size of a share label on a band: none below 3 %. */
export function shareLabelSize(share: number): 14 | 12 | 10 | null {
  if (share < 3) return null;
  if (share >= 20) return 14;
  if (share >= 10) return 12;
  return 10;
}

export function changeColor(x: number): string {
  if (x > 0) return '#15803d';
  if (x < 0) return '#b91c1c';
  return '#94a3b8';
}

/** A share of a column as the sleeve table writes it: one decimal. */
export const shareText = (share: number): string => formatPercent(share);

/** A column's share with the base it is of: the sleeved capital, not the portfolio. */
export const sleevedShareText = (share: number): string => `${shareText(share)} of sleeved`;

/** A change of share in points, signed: "+1.2 pts", "−0.4 pts". */
export function shareChangeText(change: number): string {
  const text = formatPercent(change).replace('%', ' pts');
  return text.startsWith(minus) || Math.abs(change) < 0.05 ? text : `+${text}`;
}

/** A figure beside a column, and how it changed since the first column (drawn in its colour). */
export interface SideLabel {
  node: FlowNode;
  value: string;
  change: { text: string; amount: number } | null;
  share: string;
  shareChange: { text: string; amount: number } | null;
}

const oneDecimal = (share: number) => Math.round(share * 10) / 10;

/** The figures of the first column (left) and the last (right, with their changes since the first). */
export function sideLabels(layout: FlowLayout): { left: SideLabel[]; right: SideLabel[] } {
  const { nodes, columnShares, sampledDates } = layout;
  const lastCol = sampledDates.length - 1;
  const firstNodes = new Map(nodes.filter((n) => n.colIdx === 0).map((n) => [n.name, n]));
  const left = nodes
    .filter((n) => n.colIdx === 0)
    .map((node) => ({ node, value: formatMoneyShort(node.value), change: null, share: `(${sleevedShareText(columnShares[0]?.[node.name] ?? 0)})`, shareChange: null }));
  const right = nodes
    .filter((n) => n.colIdx === lastCol)
    .map((node) => {
      const first = firstNodes.get(node.name);
      const share = oneDecimal(columnShares[lastCol]?.[node.name] ?? 0);
      const firstShare = oneDecimal(columnShares[0]?.[node.name] ?? 0);
      const change = first ? node.value - first.value : 0;
      return {
        node,
        value: formatMoneyShort(node.value),
        change: first ? { text: `  ${formatMoneyShort(change, { signed: true })}`, amount: change } : null,
        share: `(${sleevedShareText(columnShares[lastCol]?.[node.name] ?? 0)})`,
        shareChange: first && share !== firstShare ? { text: `  ${shareChangeText(share - firstShare)}`, amount: share - firstShare } : null,
      };
    });
  return { left, right };
}

/** A side label's lines as drawn, for the room they need. */
export const sideLabelLines = (l: SideLabel): string[] => [l.value + (l.change?.text ?? ''), l.share + (l.shareChange?.text ?? '')];

/** True when the dates fall in more than one year: then every date carries its year. */
export function spansYears(dates: readonly string[]): boolean {
  return new Set(dates.map((d) => d.slice(0, 4))).size > 1;
}

/** "Jan 15", or "Jan 15, 2017" where the diagram spans years. */
export function flowDateText(date: string, withYear: boolean, locale?: string): string {
  if (!withYear) return formatShortDate(date, locale);
  return localeDateText(localDate(date), { month: 'short', day: 'numeric', year: 'numeric' }, locale);
}

/** Scaled font size: n × s to one decimal. */
export function scaled(n: number, s: number): number {
  return Math.round(n * s * 10) / 10;
}

/** Where each sleeve's name tag sits: its right end and its bottom. A sleeve
    still present in the last column is tagged at the right edge above its
    highest block; one that ends earlier is tagged above its own last block,
    so the tag never floats over the other sleeves' bands. */
export function nameTagAnchors(nodes: readonly FlowNode[], lastCol: number, rightEdge: number): Map<string, { right: number; bottom: number }> {
  const highest = new Map<string, FlowNode>();
  const last = new Map<string, FlowNode>();
  for (const n of nodes) {
    const top = highest.get(n.name);
    if (!top || n.y0 < top.y0) highest.set(n.name, n);
    const end = last.get(n.name);
    if (!end || n.colIdx > end.colIdx) last.set(n.name, n);
  }
  const anchors = new Map<string, { right: number; bottom: number }>();
  for (const [name, end] of last) {
    const ongoing = end.colIdx === lastCol;
    anchors.set(name, ongoing ? { right: rightEdge, bottom: (highest.get(name) as FlowNode).y0 } : { right: end.x1, bottom: end.y0 });
  }
  return anchors;
}

// The gap between a column and its figures, and the figures' font sizes (a value line, a share line).
export const sideLabelGap = { left: 10, right: 12 } as const;
export const sideLabelSizes = [12, 10] as const;

/** A text's width at a font size, a little over the fonts' average, so that what is sized by it holds the text. */
const textWidth = (text: string, size: number) => text.length * size * 0.62;

/**
 * Margins wide enough for each side's figures at the text scale (each label
 * its lines, sized as `sideLabelSizes`), never narrower than the diagram's own.
 */
export function sideMargins(left: readonly string[][], right: readonly string[][], scale: number): SideMargins {
  const widest = (labels: readonly string[][]) =>
    Math.max(0, ...labels.flatMap((lines) => lines.map((line, i) => textWidth(line, scaled(sideLabelSizes[i] ?? 10, scale)))));
  const room = 6;
  return {
    left: Math.ceil(Math.max(flowMargin.left, widest(left) + sideLabelGap.left + room)),
    right: Math.ceil(Math.max(flowMargin.right, widest(right) + sideLabelGap.right + room)),
  };
}

/**
 * The tops of a column's figure labels, each `height` high: as near to where
 * they are wanted (beside their blocks) as they can be without covering one
 * another or reaching below `bottom` (where the dates begin). Given in the
 * order of `wanted`.
 */
export function clearLabelTops(wanted: readonly number[], height: number, bottom: number): number[] {
  const order = wanted.map((_, i) => i).sort((a, b) => (wanted[a] as number) - (wanted[b] as number));
  const tops = [...wanted];
  let end = -Infinity;
  for (const i of order) {
    tops[i] = Math.max(wanted[i] as number, end);
    end = (tops[i] as number) + height;
  }
  let start = bottom;
  for (const i of [...order].reverse()) {
    tops[i] = Math.min(tops[i] as number, start - height);
    start = tops[i] as number;
  }
  return tops;
}

/** The flow diagram's text alternative: the dates it spans and each sleeve's latest value. */
export function flowDiagramText(dates: readonly string[], sleeves: readonly SleeveSummary[], valueHistory: Series<SleeveValuePoint>): string {
  const latest = sleeves.map((s) => {
    const value = [...(valueHistory[s.sleeveId] ?? [])].reverse().find((p) => p.totalValue != null)?.totalValue;
    return value == null ? `${s.name} no value` : `${s.name} ${formatDollarsCents(value)}`;
  });
  const span = dates.length > 1 ? `from ${dates[0]} to ${dates[dates.length - 1]}` : `on ${dates[0] ?? 'no date'}`;
  return `Flow of capital between sleeves ${span}; latest values: ${latest.join(', ')}.`;
}
