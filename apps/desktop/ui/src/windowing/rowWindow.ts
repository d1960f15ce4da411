// Which rows of a long list are drawn: those near the view, plus the row
// that holds keyboard focus. The rest is stood in for by empty space of the
// same height, so the page scrolls exactly as if every row were there.

import { machineText } from '../format';

/** offsets[i] is the top of row i within the list; offsets[n] is its height. */
export function rowOffsets(pitches: readonly (number | undefined)[], count: number, estimate: number): number[] {
  const offsets = new Array<number>(count + 1);
  offsets[0] = 0;
  for (let i = 0; i < count; i++) offsets[i + 1] = (offsets[i] as number) + (pitches[i] ?? estimate);
  return offsets;
}

/** The first row whose bottom lies below y (count when none does). */
function rowBelow(offsets: readonly number[], y: number): number {
  let lo = 0;
  let hi = offsets.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if ((offsets[mid + 1] as number) > y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

export interface RowRange {
  start: number;
  /** One past the last drawn row. */
  end: number;
}

/** The rows that meet the view from viewTop to viewBottom (list coordinates), widened by overscan rows each side. */
export function visibleRows(offsets: readonly number[], viewTop: number, viewBottom: number, overscan: number): RowRange {
  const count = offsets.length - 1;
  const first = rowBelow(offsets, viewTop);
  const last = Math.max(first, rowBelow(offsets, viewBottom) + 1);
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + overscan) };
}

export type WindowEntry =
  | { kind: 'row'; index: number }
  /** Stands for the rows before next (null: up to the end of the list). */
  | { kind: 'space'; height: number; next: number | null; key: string };

/**
 * The drawn rows in list order with a space for each run of rows left out.
 * A pinned row outside the range is drawn in its place as well.
 */
export function windowEntries(offsets: readonly number[], range: RowRange, pinned: number | null): WindowEntry[] {
  const count = offsets.length - 1;
  const runs: RowRange[] = [range];
  if (pinned !== null && pinned < count && (pinned < range.start || pinned >= range.end)) {
    const single = { start: pinned, end: pinned + 1 };
    runs.splice(pinned < range.start ? 0 : 1, 0, single);
  }
  const entries: WindowEntry[] = [];
  let next = 0;
  for (const run of runs) {
    if (run.start >= run.end) continue;
    if (run.start > next) entries.push(space(offsets, next, run.start));
    for (let i = run.start; i < run.end; i++) entries.push({ kind: 'row', index: i });
    next = run.end;
  }
  if (count > next) entries.push(space(offsets, next, count));
  return entries;
}

function space(offsets: readonly number[], from: number, to: number): WindowEntry {
  const height = (offsets[to] as number) - (offsets[from] as number);
  return { kind: 'space', height, next: to < offsets.length - 1 ? to : null, key: `space-${machineText(from)}` };
}
