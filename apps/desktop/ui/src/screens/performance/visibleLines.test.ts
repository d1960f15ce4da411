import { describe, expect, it } from 'vitest';
import { defaultVisibleLines, parseVisibleLines } from './visibleLines';

describe('parseVisibleLines', () => {
  it.each([
    ['nothing stored', null],
    ['broken JSON', '{"total":'],
    ['an array', '[true,false]'],
    ['a number', '42'],
    ['null', 'null'],
    ['a string', '"total"'],
  ])('gives the defaults for %s', (_, raw) => expect(parseVisibleLines(raw)).toEqual(defaultVisibleLines));

  it('lays a stored object over the defaults, ignoring values that are not booleans', () => {
    expect(parseVisibleLines('{"ballast":true}')).toEqual({ ...defaultVisibleLines, ballast: true });
    expect(parseVisibleLines('{"total":false,"sp500":"no","other":true}')).toEqual({ ...defaultVisibleLines, total: false });
  });
});
