import { formatCount } from './format';

/** A point of a line chart as its text alternative reads it. */
export interface ChartPoint {
  date: string;
  value: number | null | undefined;
}

/**
 * What a line chart shows, in words for those who cannot see it: its
 * subject, the dates it spans and its latest figure. Points without a value
 * are not drawn, so they are not counted.
 */
export function lineChartText(subject: string, points: readonly ChartPoint[], figure: (value: number) => string): string {
  const drawn = points.filter((p): p is { date: string; value: number } => p.value != null && Number.isFinite(p.value));
  const first = drawn[0];
  const last = drawn[drawn.length - 1];
  if (!first || !last) return `${subject}: no figures to show.`;
  const span = drawn.length === 1 ? `one point, on ${first.date}` : `${formatCount(drawn.length)} points from ${first.date} to ${last.date}`;
  return `${subject}: ${span}; latest ${figure(last.value)} on ${last.date}.`;
}
