import { describe, expect, it } from 'vitest';
import { rangeDays } from './range';

describe('rangeDays', () => {
  it.each([
    ['7', 7],
    ['182', 182],
    ['all', null],
    ['', null],
  ])('%j gives %j', (range, days) => expect(rangeDays(range)).toBe(days));
});
