import { describe, expect, it } from 'vitest';
import type { CashFlow } from '../../records';
import { flowAtRow, flowPageOffsets } from './flowPages';

describe('flowPageOffsets', () => {
  it.each([
    ['the first rows', { start: 0, end: 30 }, 1000, [0]],
    ['rows across a page edge', { start: 95, end: 130 }, 1000, [0, 100]],
    ['rows past the end of the list', { start: 180, end: 260 }, 210, [100, 200]],
    ['a list shorter than the rows', { start: 0, end: 30 }, 0, []],
    ['rows that end on a page edge', { start: 100, end: 200 }, 1000, [100]],
  ])('%s', (_, rows, count, offsets) => {
    expect(flowPageOffsets(rows, count, 100)).toEqual(offsets);
  });
});

describe('flowAtRow', () => {
  const flow = (id: number) => ({ id }) as CashFlow;
  it('finds a row in its page and none in a page on its way or beyond the last', () => {
    const at = flowAtRow([
      { offset: 0, flows: [flow(1), flow(2)] },
      { offset: 100, flows: undefined },
      { offset: 200, flows: [flow(3)] },
    ]);
    expect([0, 1, 2, 100, 200, 201].map((i) => at(i)?.id)).toEqual([1, 2, undefined, undefined, 3, undefined]);
  });
});
