import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseDataSource, parseTextSize, readStored, writeStored } from './storage';

describe('stored preferences', () => {
  it.each([
    ['Portfolio', 'Portfolio'],
    ['portfolio', 'Demo'],
    ['Portfolio ', 'Demo'],
    ['Demo', 'Demo'],
    [null, 'Demo'],
  ] as const)('data source %j -> %s', (raw, want) => expect(parseDataSource(raw)).toBe(want));

  it.each([
    ['compact', 'compact'],
    ['comfortable', 'comfortable'],
    ['Standard', 'standard'],
    ['huge', 'standard'],
    [null, 'standard'],
  ] as const)('text size %j -> %s', (raw, want) => expect(parseTextSize(raw)).toBe(want));
});

describe('a throwing storage', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('reads as nothing stored and swallows writes', () => {
    const fail = () => {
      throw new Error('SecurityError');
    };
    vi.stubGlobal('window', { localStorage: { getItem: fail, setItem: fail } });
    expect(readStored('zarn_data_source')).toBeNull();
    expect(() => writeStored('zarn_data_source', 'Demo')).not.toThrow();
  });
});
