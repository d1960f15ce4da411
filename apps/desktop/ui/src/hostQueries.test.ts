// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { forgetDatabase, hostQuery, newQueryClient, sendWrite, type HostQueryKey } from './hostQueries';

const sleeves = [
  { sleeveId: 'a', symbols: ['VTI'] },
  { sleeveId: 'b', symbols: ['BND'] },
  { sleeveId: 'c', symbols: [] },
];

// A client holding answers of both databases; the bridge answers every write with `answer`.
function keptAnswers(answer: unknown = null) {
  window.__ZARN_BRIDGE__ = { invoke: () => Promise.resolve(answer) };
  const client = newQueryClient();
  const keys: HostQueryKey[] = [];
  for (const source of ['Portfolio', 'Demo'] as const) {
    client.setQueryData(hostQuery(source, 'get_sleeves', {}).queryKey, sleeves as never);
    keys.push(hostQuery(source, 'get_sleeves', {}).queryKey);
    const flows = hostQuery(source, 'get_sleeve_flows', { dates: ['2024-01-31', '2024-02-29'] }).queryKey;
    client.setQueryData(flows, []);
    keys.push(flows);
    for (const sleeveId of ['a', 'b', 'c']) {
      const key = hostQuery(source, 'get_sleeve_snapshot_trades', { sleeveId }).queryKey;
      client.setQueryData(key, []);
      keys.push(key);
    }
    for (const key of [hostQuery(source, 'get_portfolio_data', {}).queryKey, hostQuery(source, 'list_cash_flows', {}).queryKey]) {
      client.setQueryData(key, []);
      keys.push(key);
    }
  }
  client.setQueryData(hostQuery(null, 'get_onboarding_state', {}).queryKey, {} as never);
  keys.push(hostQuery(null, 'get_onboarding_state', {}).queryKey);
  const stale = () =>
    keys
      .filter((key) => client.getQueryState(key)?.isInvalidated)
      .map(([source, cmd, args]) => `${source} ${cmd} ${JSON.stringify(args)}`);
  return { client, stale };
}

afterEach(() => {
  delete window.__ZARN_BRIDGE__;
});

describe('a write', () => {
  it('moving a symbol makes stale the series of the sleeve it left and the one it joined, and takes the new list', async () => {
    const moved = [
      { sleeveId: 'a', symbols: ['VTI', 'BND'] },
      { sleeveId: 'b', symbols: [] },
    ];
    const { client, stale } = keptAnswers(moved);
    await sendWrite(client, 'add_symbol_to_sleeve', { sleeveId: 'a', symbol: 'BND', source: 'Portfolio' });
    expect(stale()).toEqual([
      'Portfolio get_sleeve_flows {"dates":["2024-01-31","2024-02-29"]}',
      'Portfolio get_sleeve_snapshot_trades {"sleeveId":"a"}',
      'Portfolio get_sleeve_snapshot_trades {"sleeveId":"b"}',
    ]);
    expect(client.getQueryData(hostQuery('Portfolio', 'get_sleeves', {}).queryKey)).toEqual(moved);
    expect(client.getQueryData(hostQuery('Demo', 'get_sleeves', {}).queryKey)).toEqual(sleeves);
  });

  it.each([
    ['a cash flow: its list and the Dietz result', 'add_manual_cash_flow', { source: 'Portfolio' }, ['Portfolio list_cash_flows {}']],
    [
      'without a source: everything of the user database',
      'import_fidelity_csvs',
      { csvPaths: [] },
      [
        'Portfolio get_sleeves {}',
        'Portfolio get_sleeve_flows {"dates":["2024-01-31","2024-02-29"]}',
        'Portfolio get_sleeve_snapshot_trades {"sleeveId":"a"}',
        'Portfolio get_sleeve_snapshot_trades {"sleeveId":"b"}',
        'Portfolio get_sleeve_snapshot_trades {"sleeveId":"c"}',
        'Portfolio get_portfolio_data {}',
        'Portfolio list_cash_flows {}',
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

  it('refused, still makes stale what it may have changed', async () => {
    const { client, stale } = keptAnswers();
    window.__ZARN_BRIDGE__ = { invoke: () => Promise.reject('disk full') };
    await expect(sendWrite(client, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Bonds', source: 'Demo' })).rejects.toBe('disk full');
    expect(stale()).toHaveLength(7);
    expect(stale().every((key) => key.startsWith('Demo '))).toBe(true);
  });
});

describe('a switch of database', () => {
  it('forgets every answer of the database left and keeps the other', () => {
    const { client } = keptAnswers();
    forgetDatabase(client, 'Portfolio');
    expect(client.getQueryData(hostQuery('Portfolio', 'get_sleeves', {}).queryKey)).toBeUndefined();
    expect(client.getQueryData(hostQuery('Demo', 'get_sleeves', {}).queryKey)).toEqual(sleeves);
  });
});
