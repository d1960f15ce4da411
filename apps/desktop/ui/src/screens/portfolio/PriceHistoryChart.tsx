import type { Chart, Plugin } from 'chart.js';
import { useEffect, useRef, useState } from 'react';
import { newChart } from '../../components/lineChart';
import { formatDollarsCents } from '../../format';
import type { AggregatedTransaction, PricePoint } from '../../records';
import {
  clickPin,
  flagPlacement,
  flagText,
  flagTransform,
  markerKey,
  nearestMarker,
  priceChartText,
  sameMarker,
  type FlagPlacement,
  type MarkerEntry,
} from './priceHistory';

interface Props {
  symbol: string;
  points: readonly PricePoint[];
  markers: readonly AggregatedTransaction[];
}

const tradeColour = (action: string) => (action === 'BUY' ? '#22c55e' : '#ef4444');

export function PriceHistoryChart({ symbol, points, markers }: Props) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const chart = useRef<Chart<'line'> | null>(null);
  const entries = useRef(new Map<string, MarkerEntry>());
  const highlight = useRef<{ hovered: AggregatedTransaction | null; pinned: AggregatedTransaction | null }>({
    hovered: null,
    pinned: null,
  });
  const [hovered, setHovered] = useState<AggregatedTransaction | null>(null);
  const [pinned, setPinned] = useState<AggregatedTransaction | null>(null);
  highlight.current = { hovered, pinned };

  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    const labels = points.map((p) => p.snapshotDate);
    const plugin: Plugin<'line'> = {
      id: 'transactionMarkers',
      afterDatasetsDraw(c) {
        entries.current.clear();
        const { ctx, chartArea, scales } = c;
        for (const row of markers) {
          const index = labels.indexOf(row.order_date);
          if (index < 0) continue;
          const x = scales.x?.getPixelForValue(index);
          const y = scales.y?.getPixelForValue(row.weighted_avg_price ?? 0);
          if (x === undefined || y === undefined || Number.isNaN(x) || Number.isNaN(y)) continue;
          entries.current.set(markerKey(row), { xPixel: x, yPixel: y, transaction: row });
          const lit = sameMarker(row, highlight.current.hovered) || sameMarker(row, highlight.current.pinned);
          const gx = Math.round(x) + 0.5;
          ctx.save();
          ctx.globalAlpha = lit ? 0.4 : 0.2;
          ctx.strokeStyle = '#e2e8f0';
          ctx.lineWidth = 1;
          ctx.beginPath();
          ctx.moveTo(gx, chartArea.bottom);
          ctx.lineTo(gx, y - 6);
          ctx.stroke();
          ctx.restore();
          ctx.save();
          ctx.strokeStyle = '#0F172A';
          ctx.lineWidth = 2;
          ctx.beginPath();
          ctx.arc(x, y, 5, 0, Math.PI * 2);
          ctx.stroke();
          ctx.fillStyle = tradeColour(row.action_type);
          ctx.beginPath();
          ctx.arc(x, y, 2, 0, Math.PI * 2);
          ctx.fill();
          ctx.restore();
        }
      },
    };
    const built = newChart(el, {
      type: 'line',
      data: {
        labels,
        datasets: [
          {
            label: symbol,
            data: points.map((p) => p.currentPrice ?? 0),
            borderColor: '#f97316',
            backgroundColor: 'rgba(249, 115, 22, 0.1)',
            borderWidth: 2,
            pointRadius: 3,
            pointHoverRadius: 5,
            tension: 0.4,
          },
        ],
      },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        plugins: {
          legend: { display: true, position: 'top' },
          tooltip: { callbacks: { label: (item) => `${symbol}: ${formatDollarsCents(Number(item.parsed.y))}` } },
        },
        scales: {
          y: { beginAtZero: false, ticks: { callback: (value) => formatDollarsCents(Number(value)) } },
          x: { ticks: { maxRotation: 45, minRotation: 45 } },
        },
      },
      plugins: [plugin],
    });
    chart.current = built;
    const at = (e: MouseEvent) => {
      const box = el.getBoundingClientRect();
      return nearestMarker(entries.current.values(), e.clientX - box.left, e.clientY - box.top);
    };
    const move = (e: MouseEvent) => setHovered(at(e)?.transaction ?? null);
    const click = (e: MouseEvent) => setPinned((current) => clickPin(current, at(e)));
    el.addEventListener('mousemove', move);
    el.addEventListener('click', click);
    return () => {
      el.removeEventListener('mousemove', move);
      el.removeEventListener('click', click);
      built.destroy();
      chart.current = null;
    };
  }, [symbol, points, markers]);

  // The guide lines follow the pointer.
  useEffect(() => {
    chart.current?.draw();
  }, [hovered, pinned]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setPinned(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const shown = pinned ?? hovered;
  const entry = shown ? entries.current.get(markerKey(shown)) : undefined;
  let placement: FlagPlacement | null = null;
  if (entry && chart.current) {
    const width = canvas.current?.clientWidth || chart.current.width;
    placement = flagPlacement(entry, chart.current.chartArea.top, width);
  }
  return (
    <div className="price-chart-area">
      <canvas id={`priceChart-${symbol}`} ref={canvas} role="img" aria-label={priceChartText(symbol, points)} />
      {shown && placement && (
        <div className="flag-anchor" style={{ left: placement.x, top: placement.y, transform: flagTransform(placement) }}>
          <div
            className={`transaction-flag transaction-flag--${placement.hAnchor}${placement.flipped ? ' flipped' : ''}`}
            style={{
              borderColor: tradeColour(shown.action_type),
              background: pinned ? '#f8fafc' : '#fff',
              ['--flag-colour' as string]: tradeColour(shown.action_type),
            }}
          >
            {flagText(shown)}
          </div>
        </div>
      )}
    </div>
  );
}
