// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { CommandFailure } from './errors';
import { forgetDatabase, hostQuery, newQueryClient, sendWrite, type HostQueryKey } from './hostQueries';

// A client holding answers of both databases; the bridge answers every write with `answer`.
function keptAnswers(answer: unknown = null) {
  window.__ZARN_BRIDGE__ = { invoke: () => Promise.resolve(answer) };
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

describe('a write marks stale the reads of the tables it writes', () => {
  it.each([
    // The snapshots are split by today's cash-like list: the Performance history follows it.
    [
      'a symbol marked cash-like: the list and the history split by it',
      'add_cashlike_inclusion',
      { symbol: 'VTI', source: 'Portfolio' },
      ['Portfolio get_portfolio_history {"days":null}', 'Portfolio list_cashlike_inclusions {}'],
    ],
    ['a cash flow: its list', 'add_manual_cash_flow', { source: 'Portfolio' }, ['Portfolio list_cash_flows {}']],
    [
      'a symbol moved between sleeves: the sleeves and their series',
      'add_symbol_to_sleeve',
      { sleeveId: 'a', symbol: 'BND', source: 'Portfolio' },
      ['Portfolio get_sleeves {}', 'Portfolio get_sleeve_transactions {"sleeveId":"a"}'],
    ],
    [
      'a positions import without a source: the user database, the onboarding state too',
      'import_fidelity_csvs',
      { csvPaths: [] },
      [
        'Portfolio get_sleeves {}',
        'Portfolio get_portfolio_data {}',
        'Portfolio get_portfolio_history {"days":null}',
        'null get_onboarding_state {}',
      ],
    ],
    ['the onboarding steps: their state only', 'mark_export_done', {}, ['null get_onboarding_state {}']],
    ['the file dialog: nothing', 'plugin:dialog|open', { options: {} }, []],
  ] as const)('%s', async (_, cmd, args, expected) => {
    const { client, stale } = keptAnswers();
    await sendWrite(client, cmd, args as never);
    expect(stale()).toEqual(expected);
  });

  it('a restore: everything of the user database', async () => {
    const { client, stale } = keptAnswers('restored');
    await sendWrite(client, 'restore_database', { backupFilePath: '/b.db' });
    expect(stale()).toHaveLength(7);
    expect(stale().some((key) => key.startsWith('Demo '))).toBe(false);
  });

  it('refused, still marks stale what it may have changed, in its own database only', async () => {
    const { client, stale } = keptAnswers();
    window.__ZARN_BRIDGE__ = { invoke: () => Promise.reject('disk full') };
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
