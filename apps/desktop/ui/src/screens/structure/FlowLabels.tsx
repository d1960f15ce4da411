import type { CSSProperties } from 'react';
import { formatShortDate, machineText, monoFontStack } from '../../format';
import {
  changeColor,
  clearLabelTops,
  shareLabelSize,
  shareText,
  sideLabelGap,
  sideLabelSizes,
  tagTextColor,
  type FlowLayout,
  type FlowNode,
  type SideLabel,
} from './flow';

// The texts drawn on the flow diagram: the sleeves' name tags, the share on
// each band, each sleeve's figures beside the first and last columns, and
// the dates under the columns.

const mono: CSSProperties = { fontFamily: monoFontStack };

/** What every label layer needs: the layout, the sleeve in focus (null: none), and the text scale. */
interface LabelProps {
  layout: FlowLayout;
  highlighted: string | null;
  u: (n: number) => number;
}

/** Faint when another sleeve is in focus. */
const faded = (highlighted: string | null, name: string, faint: number) => (highlighted !== null && highlighted !== name ? faint : 1);

/** Each sleeve's name, in its colour, at the end of its band. */
export function NameTags({ anchors, colorMap, highlighted, u }: Pick<LabelProps, 'highlighted' | 'u'> & { anchors: ReadonlyMap<string, { right: number; bottom: number }>; colorMap: FlowLayout['colorMap'] }) {
  return [...anchors].map(([name, { right, bottom }]) => {
    const color = colorMap[name] as string;
    const w = name.length * u(6.5) + 2 * u(6);
    return (
      <g key={`tag-${name}`} opacity={faded(highlighted, name, 0.12)}>
        <rect x={right - w} y={bottom - u(16)} width={w} height={u(16)} fill={color} />
        <text x={right - w + u(6)} y={bottom - u(3)} fontSize={u(11)} fontWeight="bold" fill={tagTextColor(color)} style={mono}>
          {name}
        </text>
      </g>
    );
  });
}

/** The sleeve's share of its column on each band wide enough to hold it. */
export function ShareLabels({ layout: { links, columnShares }, highlighted, u }: LabelProps) {
  return links.map((l) => {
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
        opacity={highlighted !== null && highlighted !== l.sleeveName ? 0.05 : 0.7}
        pointerEvents="none"
        style={mono}
      >
        {shareText(share)}
      </text>
    );
  });
}

/**
 * Each sleeve's value and share beside the first column, and beside the last
 * with what changed since the first, each clear of the others and of the
 * dates under the columns.
 */
export function SideLabels({ layout: { nodes }, labels, lastCol, dateBaseline, highlighted, u }: LabelProps & { labels: { left: SideLabel[]; right: SideLabel[] }; lastCol: number; dateBaseline: number }) {
  const labelHeight = u(12) + u(14) + u(4);
  const datesTop = dateBaseline - u(12) - u(2);
  const labelTop = new Map<string, number>();
  for (const col of [0, lastCol]) {
    const side = nodes.filter((n) => n.colIdx === col);
    clearLabelTops(side.map((n) => n.y0), labelHeight, datesTop).forEach((top, i) => labelTop.set((side[i] as FlowNode).id, top));
  }
  const topOf = (n: FlowNode) => labelTop.get(n.id) ?? n.y0;
  return (
    <>
      {labels.left.map(({ node: n, value, share }) => (
        <g key={`left-${n.id}`} opacity={faded(highlighted, n.name, 0.15)} textAnchor="end">
          <text x={n.x0 - sideLabelGap.left} y={topOf(n) + u(12)} fontSize={u(sideLabelSizes[0])} fill="#64748b" fontWeight={600} style={mono}>
            {value}
          </text>
          <text x={n.x0 - sideLabelGap.left} y={topOf(n) + u(12) + u(14)} fontSize={u(sideLabelSizes[1])} fill="#94a3b8" fontWeight={500}>
            {share}
          </text>
        </g>
      ))}
      {labels.right.map(({ node: n, value, change, share, shareChange }) => (
        <g key={`right-${n.id}`} opacity={faded(highlighted, n.name, 0.15)}>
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
    </>
  );
}

/** The sampled dates under their columns, with the year under each when they span more than one. */
export function DateLabels({ layout: { nodes, sampledDates }, withYear, bottom, u }: Omit<LabelProps, 'highlighted'> & { withYear: boolean; bottom: number }) {
  const columnsWithNodes = [...new Set(nodes.map((n) => n.colIdx))];
  return columnsWithNodes.map((k) => {
    const first = nodes.find((n) => n.colIdx === k) as FlowNode;
    return (
      <text key={`date-${machineText(k)}`} x={(first.x0 + first.x1) / 2} y={bottom} textAnchor="middle" fontSize={u(12)} fill="#94a3b8" fontWeight={500} style={mono}>
        {formatShortDate(sampledDates[k] as string)}
        {withYear && (
          <tspan x={(first.x0 + first.x1) / 2} dy={u(14)}>
            {(sampledDates[k] as string).slice(0, 4)}
          </tspan>
        )}
      </text>
    );
  });
}
