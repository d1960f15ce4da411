import { useCallback, useLayoutEffect, useReducer, useRef, useState, type FocusEvent, type RefObject } from 'react';
import { rowOffsets, visibleRows, windowEntries, type RowRange, type WindowEntry } from './rowWindow';

export interface RowWindow<E extends HTMLElement> {
  /** The element whose top is the top of the list (a tbody, or a box around cards). */
  listRef: RefObject<E>;
  entries: WindowEntry[];
  /** The rows drawn (a focused row drawn beside them aside). */
  range: RowRange;
  /** The ref of the drawn row at index: its height is measured after each draw. */
  rowRef: (index: number) => (el: HTMLElement | null) => void;
  /** For the list's element: keeps the row that holds focus drawn while it is scrolled away. */
  onFocus: (e: FocusEvent) => void;
  onBlur: (e: FocusEvent) => void;
}

const sameRange = (a: RowRange, b: RowRange) => a.start === b.start && a.end === b.end;

/**
 * A window over a list of count rows that scrolls with the page. A drawn row
 * keeps the height measured for it: its own height, or the distance from its
 * top to the top of whatever follows it when that is more (a margin below it).
 * Rows never drawn count at the mean of the measured ones, or at the estimate
 * before any is measured.
 */
export function useRowWindow<E extends HTMLElement>(count: number, estimate: number, overscan: number): RowWindow<E> {
  const listRef = useRef<E>(null);
  const pitches = useRef<(number | undefined)[]>([]);
  // What the measured rows add up to: rows not yet drawn count at their mean.
  const measuredTotal = useRef({ sum: 0, rows: 0 });
  const drawn = useRef(new Map<number, HTMLElement>());
  // A ref cannot ask for a draw itself: a new measure asks through this.
  const [, redraw] = useReducer((draws: number) => draws + 1, 0);
  const [pinned, setPinned] = useState<number | null>(null);

  const currentOffsets = useCallback(() => {
    const { sum, rows } = measuredTotal.current;
    return rowOffsets(pitches.current, count, rows > 0 ? sum / rows : estimate);
  }, [count, estimate]);
  const [range, setRange] = useState<RowRange>(() =>
    visibleRows(currentOffsets(), 0, window.innerHeight, overscan),
  );

  const follow = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const top = list.getBoundingClientRect().top;
    const next = visibleRows(currentOffsets(), -top, window.innerHeight - top, overscan);
    setRange((r) => (sameRange(r, next) ? r : next));
  }, [currentOffsets, overscan]);

  // After every draw, measure what was drawn and move the window in one pass:
  // one more draw at most, not two, and none once the heights hold.
  useLayoutEffect(() => {
    let changed = false;
    for (const [index, el] of drawn.current) {
      const box = el.getBoundingClientRect();
      const after = el.nextElementSibling;
      const pitch = Math.max(box.height, after ? after.getBoundingClientRect().top - box.top : 0);
      // A row that is not laid out (no layout engine, or hidden) keeps its estimate.
      const known = pitches.current[index];
      if (pitch > 0 && (known === undefined || Math.abs(pitch - known) > 0.5)) {
        const total = measuredTotal.current;
        total.sum += pitch - (known ?? 0);
        if (known === undefined) total.rows++;
        pitches.current[index] = pitch;
        changed = true;
      }
    }
    if (changed) redraw();
    follow();
  });

  useLayoutEffect(() => {
    window.addEventListener('scroll', follow, { passive: true });
    window.addEventListener('resize', follow);
    // Content above the list that grows or shrinks moves the list without a scroll.
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(follow);
    observer?.observe(document.body);
    return () => {
      window.removeEventListener('scroll', follow);
      window.removeEventListener('resize', follow);
      observer?.disconnect();
    };
  }, [follow]);

  // One ref per index for the life of the list, so a row is not detached and attached again on every draw.
  const refs = useRef(new Map<number, (el: HTMLElement | null) => void>());
  const rowRef = useCallback((index: number) => {
    let ref = refs.current.get(index);
    if (ref === undefined) {
      ref = (el) => {
        if (el) drawn.current.set(index, el);
        else drawn.current.delete(index);
      };
      refs.current.set(index, ref);
    }
    return ref;
  }, []);

  const rowOf = (target: EventTarget | null): number | null => {
    for (const [index, el] of drawn.current) if (target instanceof Node && el.contains(target)) return index;
    return null;
  };
  const onFocus = (e: FocusEvent) => setPinned(rowOf(e.target));
  const onBlur = (e: FocusEvent) => {
    if (!(e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget))) setPinned(null);
  };

  const clamped = { start: Math.min(range.start, count), end: Math.min(range.end, count) };
  const entries = windowEntries(currentOffsets(), clamped, pinned);
  return { listRef, entries, range: clamped, rowRef, onFocus, onBlur };
}
