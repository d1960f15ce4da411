import { useEffect, useId, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react';
import { chartTextScale, formatShortDate, monoFontStack } from '../../format';
import type { SleeveSummary, SleeveValuePoint } from '../../records';
import {
  bandPath,
  changeColor,
  clearLabelTops,
  sideLabelGap,
  sideLabelLines,
  sideLabels,
  sideLabelSizes,
  sideMargins,
  flowDateText,
  flowDiagramText,
  flowMargin,
  layoutFlow,
  scaled,
  nameTagAnchors,
  shareLabelSize,
  shareText,
  spansYears,
  tagTextColor,
  type FlowNode,
  type PeriodRecord,
} from './flow';
import { periodCardText, periodFigures } from './flowCard';
import { FlowPeriodCard, NodeTooltip } from './FlowPeriodCard';

interface Props {
  sleevesData: SleeveSummary[];
  sleeveValueHistory: Record<string, SleeveValuePoint[]>;
  /** The periods between the sampled dates, as the host summed them. */
  periods: readonly PeriodRecord[];
  width?: number;
  height?: number;
  textSize?: string;
}

interface Hover {
  interval: number | null;
  zoneSleeve: string | null;
  highlighted: string | null;
  x: number;
  y: number;
  node: FlowNode | null;
  /** A sleeve stepped to by the keyboard, which the status line reads out. */
  stepped: boolean;
}

const noHover: Hover = { interval: null, zoneSleeve: null, highlighted: null, x: 0, y: 0, node: null, stepped: false };

function useMeasuredWidth(explicit: number | undefined) {
  const ref = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState<number | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || explicit !== undefined || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setMeasured(Math.round(el.clientWidth)));
    observer.observe(el);
    setMeasured(Math.round(el.clientWidth));
    return () => observer.disconnect();
  }, [explicit]);
  // A container that reports no width yet counts as unmeasured.
  return { ref, width: explicit ?? (measured ? measured : 900) };
}

export function SleeveFlowDiagram(props: Props) {
  const height = props.height ?? 380;
  const s = chartTextScale(props.textSize ?? 'standard');
  const u = (n: number) => scaled(n, s);
  const { ref, width: W } = useMeasuredWidth(props.width);
  const H = height;
  const { sleevesData, sleeveValueHistory, periods } = props;
  // Laid out once to know each side's figures, then again with the room they need beside the columns.
  const layout = useMemo(() => {
    const first = layoutFlow(sleevesData, sleeveValueHistory, W, H);
    if (!first) return null;
    const { left, right } = sideLabels(first);
    const sides = sideMargins(left.map(sideLabelLines), right.map(sideLabelLines), s);
    const laid = sides.left === flowMargin.left && sides.right === flowMargin.right ? first : layoutFlow(sleevesData, sleeveValueHistory, W, H, sides);
    return laid && { ...laid, sides, labels: sideLabels(laid) };
  }, [sleevesData, sleeveValueHistory, W, H, s]);
  const [hover, setHover] = useState<Hover>(noHover);
  const keysHintId = useId();

  if (!layout) {
    return (
      <div ref={ref} className="flow-empty" style={{ height: H }}>
        Loading sleeve history...
      </div>
    );
  }
  const { nodes, links, colorMap, columnShares, intervalZones, sampledDates, sides, labels } = layout;
  const dim = (name: string, normal: number, faded: number, strong = normal) =>
    hover.highlighted === null ? normal : hover.highlighted === name ? strong : faded;
  const lastCol = sampledDates.length - 1;
  const columnsWithNodes = [...new Set(nodes.map((n) => n.colIdx))];
  const tagAnchors = nameTagAnchors(nodes, lastCol, W - sides.right);
  // Each side's figures (a value line and a share line) clear of one another and of the dates under them.
  const labelHeight = u(12) + u(14) + u(4);
  const datesTop = H - 20 - u(12) - u(2);
  const labelTop = new Map<string, number>();
  for (const col of [0, lastCol]) {
    const side = nodes.filter((n) => n.colIdx === col);
    clearLabelTops(side.map((n) => n.y0), labelHeight, datesTop).forEach((top, i) => labelTop.set((side[i] as FlowNode).id, top));
  }
  const topOf = (n: FlowNode) => labelTop.get(n.id) ?? n.y0;
  const move = (e: React.MouseEvent) => setHover((h) => ({ ...h, x: e.clientX, y: e.clientY }));
  const leave = () => setHover(noHover);
  const mono: CSSProperties = { fontFamily: monoFontStack };
  const period = hover.interval === null ? undefined : periods[hover.interval];
  const withYear = spansYears(sampledDates);
  const periodText = (p: (typeof periods)[number], sleeve: string | null) => {
    const figures = periodFigures(p, sleeve);
    if (!figures) return '';
    const range = `${flowDateText(p.dateA, withYear)} to ${flowDateText(p.dateB, withYear)}`;
    return periodCardText(sleeve, range, figures, figures.isNew === true);
  };
  // A period's button shows its card beside it; up and down step through its sleeves.
  const focusPeriod = (el: HTMLElement, interval: number, zoneSleeve: string | null, stepped = false) => {
    const box = el.getBoundingClientRect();
    setHover({ ...noHover, interval, zoneSleeve, highlighted: zoneSleeve, x: box.left + box.width / 2, y: box.top + 60, stepped });
  };
  const stepSleeve = (e: KeyboardEvent<HTMLButtonElement>, interval: number, names: readonly (string | null)[]) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const at = names.indexOf(hover.interval === interval ? hover.zoneSleeve : null);
    const next = names[(at + (e.key === 'ArrowDown' ? 1 : names.length - 1)) % names.length] ?? null;
    focusPeriod(e.currentTarget, interval, next, true);
  };
  const steppedPeriod = hover.stepped && period ? periodText(period, hover.zoneSleeve) : '';

  return (
    <div ref={ref} className="flow-diagram">
      <svg width={W} height={H} style={{ fontFamily: 'Inter' }} role="img" aria-label={flowDiagramText(sampledDates, sleevesData, sleeveValueHistory)}>
        {hover.interval !== null &&
          intervalZones
            .filter((z) => z.intervalIdx === hover.interval)
            .map((z) => (
              <rect key="hovered" x={z.x} y={flowMargin.top} width={z.width} height={H - flowMargin.bottom - flowMargin.top} fill="rgba(15,23,42,0.04)" />
            ))}
        {[...tagAnchors].map(([name, { right, bottom }]) => {
          const color = colorMap[name] as string;
          const w = name.length * u(6.5) + 2 * u(6);
          return (
            <g key={`tag-${name}`} opacity={hover.highlighted !== null && hover.highlighted !== name ? 0.12 : 1}>
              <rect x={right - w} y={bottom - u(16)} width={w} height={u(16)} fill={color} />
              <text x={right - w + u(6)} y={bottom - u(3)} fontSize={u(11)} fontWeight="bold" fill={tagTextColor(color)} style={mono}>
                {name}
              </text>
            </g>
          );
        })}
        {links.map((l) => (
          <path
            key={`${l.source.id}>${l.target.id}`}
            d={bandPath(l)}
            fill={colorMap[l.sleeveName]}
            fillOpacity={dim(l.sleeveName, 0.18, 0.06, 0.5)}
            pointerEvents="none"
          />
        ))}
        {nodes.map((n) => (
          <rect
            key={n.id}
            className="flow-node"
            x={n.x0}
            y={n.y0}
            width={n.x1 - n.x0}
            height={Math.max(1, n.y1 - n.y0)}
            fill={colorMap[n.name]}
            fillOpacity={dim(n.name, 0.85, 0.15)}
            onMouseEnter={(e) => setHover({ ...noHover, highlighted: n.name, node: n, x: e.clientX, y: e.clientY })}
            onMouseMove={move}
            onMouseLeave={leave}
          />
        ))}
        {links.map((l) => {
          const size = shareLabelSize(columnShares[l.target.colIdx]?.[l.sleeveName] ?? 0);
          if (size === null || l.source.y1 - l.source.y0 < u(16) || l.target.y1 - l.target.y0 < u(16)) return null;
          const share = columnShares[l.target.colIdx]?.[l.sleeveName] ?? 0;
          return (
            <text
              key={`share-${l.target.id}`}
              x={(l.source.x1 + l.target.x0) / 2}
              y={((l.source.y0 + l.source.y1) / 2 + (l.target.y0 + l.target.y1) / 2) / 2}
              textAnchor="middle"
              dominantBaseline="middle"
              fontSize={u(size)}
              fontWeight="bold"
              fill="#0F172A"
              opacity={hover.highlighted !== null && hover.highlighted !== l.sleeveName ? 0.05 : 0.7}
              pointerEvents="none"
              style={mono}
            >
              {shareText(share)}
            </text>
          );
        })}
        {intervalZones.map((z) => (
          <g key={`zone-${z.intervalIdx}`} onMouseMove={move} onMouseLeave={leave}>
            <rect
              x={z.x}
              y={flowMargin.top}
              width={z.width}
              height={H - flowMargin.bottom - flowMargin.top}
              fill="transparent"
              onMouseEnter={(e) => setHover({ ...noHover, interval: z.intervalIdx, x: e.clientX, y: e.clientY })}
            />
            {Object.entries(z.sleeveZones).map(([name, zone]) => (
              <rect
                key={name}
                x={z.x}
                y={zone.y0}
                width={z.width}
                height={Math.max(4, zone.y1 - zone.y0)}
                fill="transparent"
                onMouseEnter={(e) => setHover({ ...noHover, interval: z.intervalIdx, zoneSleeve: name, highlighted: name, x: e.clientX, y: e.clientY })}
              />
            ))}
          </g>
        ))}
        {labels.left.map(({ node: n, value, share }) => (
          <g key={`left-${n.id}`} opacity={hover.highlighted !== null && hover.highlighted !== n.name ? 0.15 : 1} textAnchor="end">
            <text x={n.x0 - sideLabelGap.left} y={topOf(n) + u(12)} fontSize={u(sideLabelSizes[0])} fill="#64748b" fontWeight={600} style={mono}>
              {value}
            </text>
            <text x={n.x0 - sideLabelGap.left} y={topOf(n) + u(12) + u(14)} fontSize={u(sideLabelSizes[1])} fill="#94a3b8" fontWeight={500}>
              {share}
            </text>
          </g>
        ))}
        {labels.right.map(({ node: n, value, change, share, shareChange }) => (
          <g key={`right-${n.id}`} opacity={hover.highlighted !== null && hover.highlighted !== n.name ? 0.15 : 1}>
            <text x={n.x1 + sideLabelGap.right} y={topOf(n) + u(12)} fontSize={u(sideLabelSizes[0])} fill="#64748b" fontWeight={600} style={mono}>
              {value}
              {change && <tspan fill={changeColor(change.amount)}>{change.text}</tspan>}
            </text>
            <text x={n.x1 + sideLabelGap.right} y={topOf(n) + u(12) + u(14)} fontSize={u(sideLabelSizes[1])} fill="#94a3b8" fontWeight={500}>
              {share}
              {shareChange && <tspan fill={changeColor(shareChange.amount)}>{shareChange.text}</tspan>}
            </text>
          </g>
        ))}
        {columnsWithNodes.map((k) => {
          const first = nodes.find((n) => n.colIdx === k) as FlowNode;
          return (
            <text key={`date-${k}`} x={(first.x0 + first.x1) / 2} y={H - 20} textAnchor="middle" fontSize={u(12)} fill="#94a3b8" fontWeight={500} style={mono}>
              {formatShortDate(sampledDates[k] as string)}
              {withYear && (
                <tspan x={(first.x0 + first.x1) / 2} dy={u(14)}>
                  {(sampledDates[k] as string).slice(0, 4)}
                </tspan>
              )}
            </text>
          );
        })}
      </svg>
      {intervalZones.map((z) => {
        const p = periods[z.intervalIdx];
        if (!p) return null;
        const names = [null, ...Object.keys(z.sleeveZones)];
        return (
          <button
            key={`period-${z.intervalIdx}`}
            type="button"
            className="flow-period-target"
            style={{ left: z.x, top: flowMargin.top, width: z.width, height: H - flowMargin.bottom - flowMargin.top }}
            aria-label={periodText(p, null)}
            aria-describedby={keysHintId}
            onFocus={(e) => focusPeriod(e.currentTarget, z.intervalIdx, null)}
            onBlur={leave}
            onKeyDown={(e) => stepSleeve(e, z.intervalIdx, names)}
          />
        );
      })}
      <div className="flow-caption" style={{ fontSize: u(11) }}>
        Sampled snapshots; each share is of the sleeved capital at its date. Hover between columns for period attribution.
      </div>
      <span id={keysHintId} className="visually-hidden">
        Up and down arrows step through the sleeves of the period.
      </span>
      <div role="status" className="visually-hidden">
        {steppedPeriod}
      </div>
      {hover.node && hover.interval === null && <NodeTooltip node={hover.node} x={hover.x} y={hover.y} scale={s} withYear={withYear} />}
      {period && (
        <FlowPeriodCard summary={period} sleeveName={hover.zoneSleeve} x={hover.x} y={hover.y} scale={s} withYear={withYear} />
      )}
    </div>
  );
}
