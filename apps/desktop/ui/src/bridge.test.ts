// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { invoke, withSource } from './bridge';
import { CommandFailure } from './errors';

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
});

describe('the bridge', () => {
  it('sends the data source chosen, whatever source the arguments carry', () => {
    const args = { source: 'Demo', symbol: 'VTI' };
    expect(withSource(args, 'Portfolio')).toEqual({ source: 'Portfolio', symbol: 'VTI' });
    expect(args.source).toBe('Demo');
  });

  it('rejects every call outside the desktop program, never answering it', async () => {
    await expect(invoke('list_categories', {})).rejects.toEqual(CommandFailure.of('desktop bridge unavailable'));
  });

  it('hands the call to the desktop program and its answer back', async () => {
    const calls: [string, Record<string, unknown>][] = [];
    window.__ZARN_BRIDGE__ = {
      invoke: (cmd, args) => {
        calls.push([cmd, args]);
        return Promise.resolve(['Equity']);
      },
    };
    await expect(invoke('list_categories', { source: 'Portfolio' })).resolves.toEqual(['Equity']);
    expect(calls).toEqual([['list_categories', { source: 'Portfolio' }]]);
  });
});
