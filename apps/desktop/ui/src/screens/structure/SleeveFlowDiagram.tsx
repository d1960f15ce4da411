import { useEffect, useId, useMemo, useRef, useState } from 'react';
import { chartTextScale, machineText } from '../../format';
import type { SleeveSummary, SleeveValuePoint } from '../../records';
import {
  bandPath,
  flowDateText,
  flowDiagramText,
  flowMargin,
  layoutFlow,
  nameTagAnchors,
  scaled,
  sideLabelLines,
  sideLabels,
  sideMargins,
  spansYears,
  type PeriodRecord,
} from './flow';
import { periodCardText, periodFigures } from './flowCard';
import { DateLabels, NameTags, ShareLabels, SideLabels } from './FlowLabels';
import { FlowPeriodCard, NodeTooltip } from './FlowPeriodCard';
import { noHover, useFlowHover } from './useFlowHover';

interface Props {
  sleevesData: SleeveSummary[];
  sleeveValueHistory: Record<string, SleeveValuePoint[]>;
  /** The periods between the sampled dates, as the host summed them. */
  periods: readonly PeriodRecord[];
  width?: number;
  height?: number;
  textSize?: string;
}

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
  const { hover, setHover, move, leave, focusPeriod, stepSleeve } = useFlowHover();
  const keysHintId = useId();

  if (!layout) {
    return (
      <div ref={ref} className="flow-empty" style={{ height: H }}>
        Loading sleeve history...
      </div>
    );
  }
  const { nodes, links, colorMap, intervalZones, sampledDates, sides } = layout;
  const dim = (name: string, normal: number, faded: number, strong = normal) =>
    hover.highlighted === null ? normal : hover.highlighted === name ? strong : faded;
  const lastCol = sampledDates.length - 1;
  const tagAnchors = nameTagAnchors(nodes, lastCol, W - sides.right);
  const period = hover.interval === null ? undefined : periods[hover.interval];
  const withYear = spansYears(sampledDates);
  const periodText = (p: (typeof periods)[number], sleeve: string | null) => {
    const figures = periodFigures(p, sleeve);
    if (!figures) return '';
    const range = `${flowDateText(p.dateA, withYear)} to ${flowDateText(p.dateB, withYear)}`;
    return periodCardText(sleeve, range, figures, figures.isNew === true);
  };
  const steppedPeriod = hover.stepped && period ? periodText(period, hover.zoneSleeve) : '';
  const labelProps = { layout, highlighted: hover.highlighted, u };

  return (
    <div ref={ref} className="flow-diagram">
      <svg width={W} height={H} style={{ fontFamily: 'Inter' }} role="img" aria-label={flowDiagramText(sampledDates, sleevesData, sleeveValueHistory)}>
        {hover.interval !== null &&
          intervalZones
            .filter((z) => z.intervalIdx === hover.interval)
            .map((z) => (
              <rect key="hovered" x={z.x} y={flowMargin.top} width={z.width} height={H - flowMargin.bottom - flowMargin.top} fill="rgba(15,23,42,0.04)" />
            ))}
        <NameTags anchors={tagAnchors} colorMap={colorMap} highlighted={hover.highlighted} u={u} />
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
        <ShareLabels {...labelProps} />
        {intervalZones.map((z) => (
          <g key={`zone-${machineText(z.intervalIdx)}`} onMouseMove={move} onMouseLeave={leave}>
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
        <SideLabels {...labelProps} labels={layout.labels} lastCol={lastCol} dateBaseline={H - 20} />
        <DateLabels layout={layout} withYear={withYear} bottom={H - 20} u={u} />
      </svg>
      {intervalZones.map((z) => {
        const p = periods[z.intervalIdx];
        if (!p) return null;
        const names = [null, ...Object.keys(z.sleeveZones)];
        return (
          <button
            key={`period-${machineText(z.intervalIdx)}`}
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
