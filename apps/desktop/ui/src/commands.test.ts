import { describe, expect, it } from 'vitest';
import type { invoke } from './bridge';

// The page's calls are typed by the back end's declarations: each call marked
// below is off them, so the type check (run by the build) refuses it; were a
// command missing from, added to or retyped in the declarations, an expected
// error would go unused and the type check fail.
describe('command types', () => {
  it('take only what the back end declares', async () => {
    const sent: string[] = [];
    const call: typeof invoke = (cmd) => {
      sent.push(cmd);
      return Promise.resolve(null as never);
    };
    // @ts-expect-error a command the back end does not declare
    await call('retired_command', {});
    // @ts-expect-error an argument of the wrong type
    await call('get_snapshot_holdings', { snapshotId: '3' });
    // @ts-expect-error a required argument left out
    await call('get_symbol_price_history', { days: 30 });
    // @ts-expect-error a key the command does not take
    await call('get_sleeves', { sleeveId: 'core' });
    // @ts-expect-error the answer is a list of sleeves, not a text
    const answer: string = await call('get_sleeves', {});
    await call('get_symbol_price_history', { symbol: 'VTI', days: null });
    expect(answer).toBeNull();
    expect(sent).toEqual([
      'retired_command',
      'get_snapshot_holdings',
      'get_symbol_price_history',
      'get_sleeves',
      'get_sleeves',
      'get_symbol_price_history',
    ]);
  });
});
