// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { CommandFailure } from './errors';
import { forgetDatabase, hostQuery, newQueryClient, sendWrite, type HostQueryKey } from './hostQueries';

// A client holding answers of both databases; the bridge answers every write
// with `answer`, naming `written` as the tables it wrote (nothing: it does not say).
function keptAnswers(written?: readonly string[], answer: unknown = null) {
  window.__ZARN_BRIDGE__ = {
    invoke: (_cmd, _args, heard) => {
      if (written !== undefined) heard?.(written);
      return Promise.resolve(answer);
    },
  };
  const client = newQueryClient();
  const keys: HostQueryKey[] = [];
  for (const source of ['Portfolio', 'Demo'] as const) {
    keys.push(
      hostQuery(source, 'get_sleeves', {}).queryKey,
      hostQuery(source, 'get_sleeve_transactions', { sleeveId: 'a' }).queryKey,
      hostQuery(source, 'get_portfolio_data', {}).queryKey,
      hostQuery(source, 'get_portfolio_history', { days: null }).queryKey,
      hostQuery(source, 'list_cash_flows', {}).queryKey,
      hostQuery(source, 'list_cashlike_inclusions', {}).queryKey,
    );
  }
  keys.push(hostQuery(null, 'get_onboarding_state', {}).queryKey);
  for (const key of keys) client.setQueryData(key, []);
  const stale = () =>
    keys
      .filter((key) => client.getQueryState(key)?.isInvalidated)
      .map(([source, cmd, args]) => `${source} ${cmd} ${JSON.stringify(args)}`);
  return { client, stale };
}

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
});

describe('a write marks stale the reads of the tables its answer names', () => {
  it.each([
    // The snapshots are split by today's cash-like list: the Performance history follows it.
    [
      'the cash-like list: the list and the history split by it',
      'add_cashlike_inclusion',
      { symbol: 'VTI', source: 'Portfolio' },
      ['cashlike_inclusions'],
      ['Portfolio get_portfolio_history {"days":null}', 'Portfolio list_cashlike_inclusions {}'],
    ],
    ['the cash flows: their list', 'add_manual_cash_flow', { source: 'Portfolio' }, ['cash_flows'], ['Portfolio list_cash_flows {}']],
    [
      'a sleeve\'s symbols: the sleeves and their series',
      'add_symbol_to_sleeve',
      { sleeveId: 'a', symbol: 'BND', source: 'Portfolio' },
      ['sleeve_symbols'],
      ['Portfolio get_sleeves {}', 'Portfolio get_sleeve_transactions {"sleeveId":"a"}'],
    ],
    [
      'without a source: the user database, the onboarding state too',
      'import_fidelity_csvs',
      { csvPaths: [] },
      ['app_state', 'holdings'],
      ['Portfolio get_sleeves {}', 'Portfolio get_portfolio_data {}', 'null get_onboarding_state {}'],
    ],
    ['nothing written: nothing', 'mark_export_done', {}, [], []],
    [
      'not said: every read of its database',
      'reset_categories',
      { source: 'Demo' },
      undefined,
      [
        'Demo get_sleeves {}',
        'Demo get_sleeve_transactions {"sleeveId":"a"}',
        'Demo get_portfolio_data {}',
        'Demo get_portfolio_history {"days":null}',
        'Demo list_cash_flows {}',
        'Demo list_cashlike_inclusions {}',
      ],
    ],
  ] as const)('%s', async (_, cmd, args, written, expected) => {
    const { client, stale } = keptAnswers(written);
    await sendWrite(client, cmd, args as never);
    expect(stale()).toEqual(expected);
  });

  it('refused, still marks stale what it wrote before, in its own database only', async () => {
    const { client, stale } = keptAnswers();
    window.__ZARN_BRIDGE__ = {
      invoke: (_cmd, _args, heard) => {
        heard?.(['symbols']);
        return Promise.reject('disk full');
      },
    };
    await expect(sendWrite(client, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Bonds', source: 'Demo' })).rejects.toEqual(CommandFailure.of('disk full'));
    expect(stale()).toEqual(['Demo get_sleeves {}', 'Demo get_portfolio_data {}', 'Demo get_portfolio_history {"days":null}']);
  });
});

describe('a switch of database', () => {
  it('forgets every answer of the database left and keeps the other', () => {
    const { client } = keptAnswers();
    forgetDatabase(client, 'Portfolio');
    expect(client.getQueryData(hostQuery('Portfolio', 'get_sleeves', {}).queryKey)).toBeUndefined();
    expect(client.getQueryData(hostQuery('Demo', 'get_sleeves', {}).queryKey)).toEqual([]);
  });
});
