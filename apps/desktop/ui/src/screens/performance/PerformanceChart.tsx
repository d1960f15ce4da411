import type { Chart } from 'chart.js';
import { useEffect, useRef } from 'react';
import { newChart } from '../../components/lineChart';
import type { FlowPeriod, IndexPricePoint, SnapshotSummary } from '../../records';
import { performanceChartConfig, performanceChartText } from './chart';
import { performanceRanges, isPerformanceRange, type PerformanceRange } from './range';
import type { LineKey, VisibleLines } from './visibleLines';

interface ChartProps {
  history: readonly SnapshotSummary[];
  range: string;
  flowPeriods: readonly FlowPeriod[];
  benchmark: readonly IndexPricePoint[];
  visible: VisibleLines;
}

/** Rebuilt on the next frame after any input changes; at most one chart lives at a time. */
export function PerformanceChart({ history, range, flowPeriods, benchmark, visible }: ChartProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    let chart: Chart<'line', (number | null)[], string> | null = null;
    const frame = requestAnimationFrame(() => {
      if (!canvas.current?.isConnected || history.length === 0) return;
      chart = newChart(canvas.current, performanceChartConfig({ history, range, flowPeriods, benchmark, visible, now: new Date() }));
    });
    return () => {
      cancelAnimationFrame(frame);
      chart?.destroy();
    };
  }, [history, range, flowPeriods, benchmark, visible]);
  return (
    <div className="perf-chart-box">
      <canvas
        id="performanceChart"
        ref={canvas}
        role="img"
        aria-label={performanceChartText(history, performanceRanges.find((r) => r.value === range)?.label ?? 'All Time')}
      />
    </div>
  );
}

const toggles: ReadonlyArray<{ key: LineKey; text: string; ink: string; title?: string }> = [
  { key: 'total', text: 'Total Value', ink: '#0F172A' },
  {
    key: 'flowAdjusted',
    text: 'Flow-Adjusted',
    ink: '#7C3AED',
    title: 'Total value with deposits/withdrawals filtered out — the honest comparison to S&P 500',
  },
  { key: 'inMarket', text: 'In-Market', ink: '#F97316' },
  { key: 'ballast', text: 'Ballast', ink: '#16A34A' },
  { key: 'sp500', text: 'S&P 500 ', ink: '#3B82F6' },
];

interface ToolbarProps {
  visible: VisibleLines;
  hasBenchmark: boolean;
  range: PerformanceRange;
  onToggle: (key: LineKey, on: boolean) => void;
  onRange: (range: PerformanceRange) => void;
}

export function ChartToolbar({ visible, hasBenchmark, range, onToggle, onRange }: ToolbarProps) {
  return (
    <div className="perf-toolbar">
      {toggles.map(({ key, text, ink, title }) => {
        const missing = key === 'sp500' && !hasBenchmark;
        return (
          <label key={key} className="text-md perf-toggle" title={title}>
            <input type="checkbox" checked={visible[key]} disabled={missing} onChange={(e) => onToggle(key, e.target.checked)} />
            <span style={{ color: missing ? '#94A3B8' : ink }}>
              {text}
              {missing && '(No data)'}
            </span>
          </label>
        );
      })}
      <select
        className="perf-select perf-range-select"
        aria-label="Range"
        value={range}
        onChange={(e) => isPerformanceRange(e.target.value) && onRange(e.target.value)}
      >
        {performanceRanges.map((r) => (
          <option key={r.value} value={r.value}>
            {r.label}
          </option>
        ))}
      </select>
    </div>
  );
}
