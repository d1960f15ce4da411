import type { CSSProperties } from 'react';
import { cssPixels, formatDollars, formatMoneyShort, monoFontStack } from '../../format';
import { flowDateText, scaled, type FlowNode, type PeriodRecord } from './flow';
import { cardPosition, periodCardRows, periodCardTitle, periodFigures } from './flowCard';

const card = (scale: number): CSSProperties => ({
  position: 'fixed',
  background: 'rgba(255, 255, 255, 0.85)',
  backdropFilter: 'blur(12px)',
  color: '#0F172A',
  border: '2px solid #334155',
  boxShadow: '4px 4px 0px #334155',
  borderRadius: 0,
  fontFamily: monoFontStack,
  fontSize: scaled(13, scale),
  pointerEvents: 'none',
  zIndex: 50,
});

const title = (scale: number, size: number): CSSProperties => ({
  fontWeight: 700,
  color: '#F97316',
  textTransform: 'uppercase',
  fontStyle: 'italic',
  letterSpacing: '0.05em',
  fontSize: scaled(size, scale),
});

export function NodeTooltip({ node, x, y, scale, withYear }: { node: FlowNode; x: number; y: number; scale: number; withYear: boolean }) {
  const u = (n: number) => scaled(n, scale);
  return (
    <div style={{ ...card(scale), left: x + 12, top: y - 28, padding: `${cssPixels(u(8))} ${cssPixels(u(12))}`, fontWeight: 500 }}>
      <div style={title(scale, 13)}>{node.name}</div>
      <div>
        <span style={{ textTransform: 'uppercase', color: '#64748b', fontSize: u(11) }}>{flowDateText(node.date, withYear)}</span>{' '}
        {formatMoneyShort(node.value)}
      </div>
    </div>
  );
}

export function FlowPeriodCard({
  summary,
  sleeveName,
  x,
  y,
  scale,
  withYear,
}: {
  summary: PeriodRecord;
  sleeveName: string | null;
  x: number;
  y: number;
  scale: number;
  withYear: boolean;
}) {
  const u = (n: number) => scaled(n, scale);
  const record = periodFigures(summary, sleeveName);
  if (!record) return null;
  const isNew = record.isNew === true;
  const { left, top } = cardPosition(x, y, window.innerWidth);
  const rows = periodCardRows(record);
  return (
    <div className="flow-period-card" style={{ ...card(scale), left, top, padding: `${cssPixels(u(14))} ${cssPixels(u(18))}`, minWidth: u(260) }}>
      <div>
        <span style={title(scale, 14)}>{periodCardTitle(sleeveName)}</span>
        {isNew && <span style={{ fontWeight: 400, fontSize: u(10), color: '#94a3b8', marginLeft: 6 }}>(New sleeve)</span>}
      </div>
      <div style={{ fontSize: u(10.5), color: '#64748b', textTransform: 'uppercase', letterSpacing: '0.06em', marginBottom: u(8) }}>
        {flowDateText(summary.dateA, withYear)} → {flowDateText(summary.dateB, withYear)}
      </div>
      {rows.map((row, i) => (
        <div
          key={row.label}
          style={{ display: 'flex', justifyContent: 'space-between', gap: 12, borderBottom: i < rows.length - 1 ? '1px solid #E2E8F0' : undefined }}
        >
          <span style={{ color: '#475569', textTransform: 'uppercase', fontSize: u(11), letterSpacing: '0.04em' }}>
            {row.label}
            {row.estimated && <span style={{ color: '#94a3b8', fontSize: u(9) }}> (est.)</span>}
          </span>
          <span style={{ fontWeight: 600, fontVariantNumeric: 'tabular-nums', fontSize: u(13), color: row.color }}>{row.text}</span>
        </div>
      ))}
      <div style={{ display: 'flex', justifyContent: 'space-between', borderTop: '2px solid #334155', marginTop: u(3), paddingTop: u(5) }}>
        <span style={{ fontWeight: 700 }}>End</span>
        <span style={{ color: '#0F172A' }}>{formatDollars(record.endValue)}</span>
      </div>
    </div>
  );
}
