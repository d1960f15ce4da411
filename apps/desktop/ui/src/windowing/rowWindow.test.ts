import { describe, expect, it } from 'vitest';
import { rowOffsets, visibleRows, windowEntries, type WindowEntry } from './rowWindow';

// Ten rows of 10 px, the third measured at 30 px.
const offsets = rowOffsets([undefined, undefined, 30], 10, 10);

const drawnRows = (entries: WindowEntry[]) => entries.flatMap((e) => (e.kind === 'row' ? [e.index] : []));
const totalHeight = (entries: WindowEntry[]) => entries.reduce((h, e) => h + (e.kind === 'space' ? e.height : offsets[e.index + 1]! - offsets[e.index]!), 0);

describe('row window', () => {
  it('keeps measured heights and the estimate for the rest', () => {
    expect(offsets.slice(0, 5)).toEqual([0, 10, 20, 50, 60]);
    expect(offsets[10]).toBe(120);
  });

  it.each([
    ['the top of the list', 0, 25, 0, { start: 0, end: 3 }],
    ['a view inside the tall row', 25, 45, 0, { start: 2, end: 3 }],
    ['a view that ends on a row boundary', 50, 60, 0, { start: 3, end: 5 }],
    ['overscan each side, clamped', 55, 65, 2, { start: 1, end: 7 }],
    ['a view above the list', -500, -100, 1, { start: 0, end: 2 }],
    ['a view below the list', 500, 900, 1, { start: 9, end: 10 }],
  ])('%s', (_, top, bottom, overscan, want) => expect(visibleRows(offsets, top, bottom, overscan)).toEqual(want));

  it.each([
    ['no pin', null, [4, 5, 6]],
    ['a pin inside the range', 5, [4, 5, 6]],
    ['a pin above the range', 1, [1, 4, 5, 6]],
    ['a pin below the range', 9, [4, 5, 6, 9]],
    ['a pin past a shortened list', 12, [4, 5, 6]],
  ])('draws the range with %s in list order and spaces that keep the full height', (_, pinned, rows) => {
    const entries = windowEntries(offsets, { start: 4, end: 7 }, pinned);
    expect(drawnRows(entries)).toEqual(rows);
    expect(totalHeight(entries)).toBe(120);
    // A space never stands next to another.
    entries.forEach((e, i) => expect(e.kind === 'space' && entries[i + 1]?.kind === 'space').toBe(false));
  });

  it('says which row follows each space', () => {
    const entries = windowEntries(offsets, { start: 4, end: 7 }, 1);
    expect(entries.filter((e) => e.kind === 'space').map((e) => (e.kind === 'space' ? e.next : -1))).toEqual([1, 4, null]);
  });
});
