import {
  CategoryScale,
  Chart,
  type FontSpec,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  type ScriptableAndScriptableOptions,
  type ScriptableScaleContext,
} from 'chart.js';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MeasuredCategoryScale } from './measuredCategoryScale';

Chart.register(LineController, LineElement, PointElement, LinearScale, MeasuredCategoryScale);

// Without a page Chart.js draws on what it is given: a canvas whose context
// records which texts it measures, in which font, and does nothing else.
function recordingCanvas(measured: string[]) {
  const state: Record<PropertyKey, unknown> = {
    font: '',
    measureText: (text: string) => {
      measured.push(`${String(state.font)}|${text}`);
      return { width: text.length * 6 };
    },
  };
  const ctx: object = new Proxy(state, {
    get: (target, key) => (key in target ? target[key] : () => undefined),
    set: (target, key, value) => {
      target[key] = value;
      return true;
    },
  });
  const canvas = { width: 800, height: 300, getContext: () => ctx };
  state.canvas = canvas;
  return canvas;
}

const labels = Array.from({ length: 3000 }, (_, i) => `day ${String(i).padStart(4, '0')}`);

type TickFont = ScriptableAndScriptableOptions<Partial<FontSpec>, ScriptableScaleContext>;

function chartOver(font: TickFont, measured: string[]): Chart {
  return new Chart(recordingCanvas(measured) as unknown as HTMLCanvasElement, {
    type: 'line',
    data: { labels, datasets: [{ data: labels.map((_, i) => i) }] },
    options: { animation: false, responsive: false, scales: { x: { type: 'measuredCategory', ticks: { font, maxRotation: 0, minRotation: 0 } } } },
  });
}

const labelsMeasured = (measured: string[]) => measured.filter((m) => m.includes('|day '));

describe('the measured category axis', () => {
  const charts: Chart[] = [];
  afterEach(() => {
    charts.splice(0).forEach((c) => c.destroy());
    vi.restoreAllMocks();
  });

  // Both checks name the Chart.js members the axis relies on: an update that
  // renames either fails here rather than quietly making the chart slow again.
  it('resolves a plain tick font once a layout pass and keeps label widths for the next chart', () => {
    const resolve = vi.spyOn(CategoryScale.prototype as unknown as { _resolveTickFontOptions: () => object }, '_resolveTickFontOptions');
    const first: string[] = [];
    charts.push(chartOver({ family: 'Inter', size: 11 }, first));
    expect(labelsMeasured(first).length).toBeGreaterThanOrEqual(labels.length);
    expect(resolve.mock.calls.length).toBeLessThan(20);

    const second: string[] = [];
    charts.push(chartOver({ family: 'Inter', size: 11 }, second));
    // Chart.js lets go of part of what it measured after each pass; the rest is not measured again.
    expect(labelsMeasured(second).length).toBeLessThan(labels.length * 0.75);
  });

  it.each<{ form: string; font: TickFont }>([
    { form: 'a function', font: ({ index }) => ({ family: 'Inter', size: index % 2 ? 12 : 11 }) },
    { form: 'a font with a function for its size', font: { family: 'Inter', size: ({ index }) => (index % 2 ? 12 : 11) } },
  ])('gives every tick its own font when the font is scriptable: $form', ({ font }) => {
    const measured: string[] = [];
    charts.push(chartOver(font, measured));
    const fonts = new Set(labelsMeasured(measured).map((m) => m.split('|')[0]));
    expect(fonts).toEqual(new Set(['normal 11px Inter', 'normal 12px Inter']));
  });
});
