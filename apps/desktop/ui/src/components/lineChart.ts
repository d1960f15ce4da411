import {
  CategoryScale,
  Chart,
  Colors,
  Decimation,
  Filler,
  Legend,
  LinearScale,
  LineController,
  LineElement,
  PointElement,
  SubTitle,
  Title,
  Tooltip,
  type ChartConfiguration,
  type ChartType,
  type DefaultDataPoint,
  type Plugin,
} from 'chart.js';
import { keepLabelWidthsUntilAFontLoads, MeasuredCategoryScale } from './measuredCategoryScale';
import { machineText } from '../format';

let registered = false;

/**
 * Counts each finished drawing on the canvas (`data-drawn`), so that whatever
 * reads the canvas's pixels knows when the picture is whole.
 */
const drawnSignal: Plugin = {
  id: 'drawnSignal',
  afterRender(chart) {
    const canvas = chart.canvas;
    canvas.dataset.drawn = machineText(Number(canvas.dataset.drawn ?? '0') + 1);
  },
};

const reducedMotion = () => window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;

/**
 * A chart on the canvas. Every chart of the page is a line chart: its parts,
 * and all the plugins Chart.js ships (so that a chart's options alone decide
 * what they draw), are registered when the first chart is made rather than as
 * the script starts, since the first screen draws none.
 */
export function newChart<T extends ChartType, D = DefaultDataPoint<T>, L = unknown>(
  canvas: HTMLCanvasElement,
  config: ChartConfiguration<T, D, L>,
): Chart<T, D, L> {
  if (!registered) {
    Chart.register(LineController, LineElement, PointElement, CategoryScale, MeasuredCategoryScale, LinearScale, Filler, Legend, Tooltip, Title, SubTitle, Decimation, Colors, drawnSignal);
    keepLabelWidthsUntilAFontLoads();
    // Those who asked for less motion get every picture at once.
    if (reducedMotion()) Chart.defaults.animation = false;
    registered = true;
  }
  return new Chart(canvas, config);
}
