import type { ChartDataset, Plugin } from 'chart.js';
import { useEffect, useMemo, useRef } from 'react';
import type { SleeveSeries } from '../../app/useSleeveData';
import { newChart } from '../../components/lineChart';
import type { SleeveSummary } from '../../records';
import {
  sleeveChartModel,
  sleeveChartText,
  tooltipExtras,
  transactionMarkers,
  valueLineText,
  yTickText,
  distinctTicks,
  type ChartLine,
  type SleeveChartMode,
} from './sleeveChartModel';
import { formatCount } from '../../format';

export type SleeveSeriesMaps = SleeveSeries;

const memberColors = ['#94A3B8', '#78716C', '#6B7280'];
const snap = (x: number) => Math.round(x) + 0.5;

function dataset(line: ChartLine, mode: SleeveChartMode): ChartDataset<'line', Array<number | null>> {
  const base = { label: line.label, data: line.data, tension: 0, fill: false, pointStyle: 'rect' as const };
  if (line.kind === 'member') {
    const color = memberColors[line.rank ?? 0];
    return { ...base, borderColor: color, backgroundColor: color, borderWidth: 1, pointRadius: 0, pointHoverRadius: 2, spanGaps: true };
  }
  if (line.kind === 'approximate') {
    const color = 'rgba(51, 65, 85, 0.35)';
    return { ...base, borderColor: color, backgroundColor: color, borderWidth: 2, borderDash: [4, 4], pointRadius: 1, pointHoverRadius: 4, spanGaps: false };
  }
  return {
    ...base,
    borderColor: '#334155',
    backgroundColor: '#334155',
    borderWidth: 2,
    pointRadius: 2,
    pointHoverRadius: 5,
    spanGaps: mode === 'value',
  };
}

/** The chart of one expanded sleeve, rebuilt from scratch whenever an input changes. */
export function SleeveChart({ sleeve, series, mode }: { sleeve: SleeveSummary; series: SleeveSeriesMaps; mode: SleeveChartMode }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const history = series.sleeveValueHistory[sleeve.sleeveId];
  const transactions = series.sleeveTransactions[sleeve.sleeveId];
  const performance = series.sleevePerformanceHistory[sleeve.sleeveId];
  const symbolHistory = series.sleeveSymbolHistory[sleeve.sleeveId];
  // Drawn once, with its markers and members: they come after the sleeve's row series.
  const loaded = history !== undefined && transactions !== undefined && symbolHistory !== undefined;
  const enough = (history?.length ?? 0) >= 2;

  const model = useMemo(
    () =>
      loaded && enough && history
        ? sleeveChartModel(
            {
              name: sleeve.name,
              valueHistory: history,
              performance: performance ?? [],
              symbolHistory: symbolHistory ?? [],
              transactions: transactions ?? [],
            },
            mode,
          )
        : null,
    [loaded, enough, history, transactions, performance, symbolHistory, sleeve.name, mode],
  );

  useEffect(() => {
    if (!canvas.current || !model) return;
    // Found once per chart, not on every redraw (a hover redraws).
    const marks = transactionMarkers(model, transactions ?? [], mode).map((m) => ({ ...m, index: model.labels.indexOf(m.date) }));
    const zeroBaseline: Plugin<'line'> = {
      id: 'zeroBaseline',
      beforeDatasetsDraw(chart) {
        if (mode === 'value') return;
        const { ctx, chartArea, scales } = chart;
        const y = scales.y;
        if (!y || y.min > 0 || y.max < 0) return;
        const py = snap(y.getPixelForValue(0));
        ctx.save();
        ctx.setLineDash([2, 3]);
        ctx.lineWidth = 1;
        ctx.strokeStyle = '#94A3B8';
        ctx.beginPath();
        ctx.moveTo(chartArea.left, py);
        ctx.lineTo(chartArea.right, py);
        ctx.stroke();
        ctx.restore();
      },
    };
    const markers: Plugin<'line'> = {
      id: 'sleeveTransactionMarkers',
      afterDatasetsDraw(chart) {
        const { ctx, chartArea, scales } = chart;
        for (const m of marks) {
          const x = scales.x?.getPixelForValue(m.index);
          const y = scales.y?.getPixelForValue(m.height);
          if (x === undefined || y === undefined || Number.isNaN(x) || Number.isNaN(y)) continue;
          const sx = snap(x);
          ctx.save();
          ctx.globalAlpha = 0.2;
          ctx.strokeStyle = '#e2e8f0';
          ctx.lineWidth = 1;
          ctx.beginPath();
          ctx.moveTo(sx, chartArea.bottom);
          ctx.lineTo(sx, y - 6);
          ctx.stroke();
          ctx.globalAlpha = 1;
          ctx.beginPath();
          ctx.arc(x, y, 5, 0, Math.PI * 2);
          ctx.strokeStyle = '#0F172A';
          ctx.lineWidth = 2;
          ctx.stroke();
          ctx.beginPath();
          ctx.arc(x, y, 2, 0, Math.PI * 2);
          ctx.fillStyle = m.action === 'BUY' ? '#22c55e' : '#ef4444';
          ctx.fill();
          if (m.count > 1) {
            ctx.font = 'bold 9px Inter';
            ctx.fillStyle = '#0F172A';
            ctx.textAlign = 'center';
            ctx.fillText(formatCount(m.count), x + 10, y - 8);
          }
          ctx.restore();
        }
      },
    };
    const chart = newChart(canvas.current, {
      type: 'line',
      data: { labels: model.labels, datasets: model.lines.map((l) => dataset(l, mode)) },
      plugins: [zeroBaseline, markers],
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        interaction: { mode: 'index', intersect: false },
        plugins: {
          legend: { display: false },
          tooltip: {
            backgroundColor: '#0F172A',
            borderColor: '#334155',
            borderWidth: 2,
            titleColor: '#fff',
            bodyColor: '#fff',
            titleFont: { size: 12, family: 'Inter' },
            bodyFont: { size: 11, family: 'JetBrains Mono' },
            padding: 8,
            callbacks: {
              beforeBody: (items) => tooltipExtras(model, mode, items[0]?.dataIndex ?? 0).before,
              label: (item) => (mode === 'value' ? (valueLineText(item.dataset.label ?? '', item.parsed.y) ?? '') : ''),
              afterBody: (items) => tooltipExtras(model, mode, items[0]?.dataIndex ?? 0).after,
            },
            displayColors: mode === 'value',
          },
        },
        scales: {
          x: {
            grid: { display: false },
            border: { color: '#334155', width: 2 },
            ticks: { font: { size: 10, family: 'Inter' }, color: '#64748B', maxRotation: 0, minRotation: 0 },
          },
          y: {
            grid: { color: '#C6C6CD', lineWidth: 1 },
            border: { color: '#334155', width: 2 },
            afterBuildTicks: (scale) => {
              scale.ticks = distinctTicks(scale.min, scale.max, (v) => yTickText(v, mode)).map((value) => ({ value }));
            },
            ticks: {
              font: { size: 10, family: 'JetBrains Mono' },
              color: '#64748B',
              callback: (value) => yTickText(Number(value), mode),
            },
          },
        },
      },
    });
    return () => chart.destroy();
  }, [model, transactions, mode]);

  if (!loaded) return <div className="sleeve-chart-note">Loading history...</div>;
  if (!enough) return <div className="sleeve-chart-note">Not enough history yet</div>;
  return <canvas ref={canvas} role="img" aria-label={model ? sleeveChartText(sleeve.name, model, mode) : undefined} />;
}
