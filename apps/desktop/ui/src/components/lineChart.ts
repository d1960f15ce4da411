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
} from 'chart.js';

let registered = false;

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
    Chart.register(LineController, LineElement, PointElement, CategoryScale, LinearScale, Filler, Legend, Tooltip, Title, SubTitle, Decimation, Colors);
    registered = true;
  }
  return new Chart(canvas, config);
}
