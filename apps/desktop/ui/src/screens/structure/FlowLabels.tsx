import type { CSSProperties } from 'react';
import { formatMoneyShort, formatShortDate, monoFontStack } from '../../format';
import { changeColor, shareChangeText, shareLabelSize, shareText, sleevedShareText, tagTextColor, type FlowLayout, type FlowNode } from './flow';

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

const rounded = (share: number) => Math.round(share * 10) / 10;

/**
 * Each sleeve's value and share beside the first column, and beside the last
 * with what changed since the first.
 */
export function SideLabels({ layout: { nodes, columnShares }, lastCol, highlighted, u }: LabelProps & { lastCol: number }) {
  const firstNodes = new Map(nodes.filter((n) => n.colIdx === 0).map((n) => [n.name, n]));
  return (
    <>
      {nodes
        .filter((n) => n.colIdx === 0)
        .map((n) => (
          <g key={`left-${n.id}`} opacity={faded(highlighted, n.name, 0.15)} textAnchor="end">
            <text x={n.x0 - 10} y={n.y0 + u(12)} fontSize={u(12)} fill="#64748b" fontWeight={600} style={mono}>
              {formatMoneyShort(n.value)}
            </text>
            <text x={n.x0 - 10} y={n.y0 + u(12) + u(14)} fontSize={u(10)} fill="#94a3b8" fontWeight={500}>
              ({sleevedShareText(columnShares[0]?.[n.name] ?? 0)})
            </text>
          </g>
        ))}
      {nodes
        .filter((n) => n.colIdx === lastCol)
        .map((n) => {
          const first = firstNodes.get(n.name);
          const share = columnShares[lastCol]?.[n.name] ?? 0;
          const firstShare = columnShares[0]?.[n.name] ?? 0;
          const change = first ? n.value - first.value : 0;
          const shareChange = rounded(share) - rounded(firstShare);
          return (
            <g key={`right-${n.id}`} opacity={faded(highlighted, n.name, 0.15)}>
              <text x={n.x1 + 12} y={n.y0 + u(12)} fontSize={u(12)} fill="#64748b" fontWeight={600} style={mono}>
                {formatMoneyShort(n.value)}
                {first && <tspan fill={changeColor(change)}>{`  ${formatMoneyShort(change, { signed: true })}`}</tspan>}
              </text>
              <text x={n.x1 + 12} y={n.y0 + u(12) + u(14)} fontSize={u(10)} fill="#94a3b8" fontWeight={500}>
                ({sleevedShareText(share)})
                {first && rounded(share) !== rounded(firstShare) && (
                  <tspan fill={changeColor(shareChange)}>{`  ${shareChangeText(shareChange)}`}</tspan>
                )}
              </text>
            </g>
          );
        })}
    </>
  );
}

/** The sampled dates under their columns, with the year under each when they span more than one. */
export function DateLabels({ layout: { nodes, sampledDates }, withYear, bottom, u }: Omit<LabelProps, 'highlighted'> & { withYear: boolean; bottom: number }) {
  const columnsWithNodes = [...new Set(nodes.map((n) => n.colIdx))];
  return columnsWithNodes.map((k) => {
    const first = nodes.find((n) => n.colIdx === k) as FlowNode;
    return (
      <text key={`date-${k}`} x={(first.x0 + first.x1) / 2} y={bottom} textAnchor="middle" fontSize={u(12)} fill="#94a3b8" fontWeight={500} style={mono}>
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
