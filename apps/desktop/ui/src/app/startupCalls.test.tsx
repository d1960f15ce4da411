// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../App';
import { bindSource, invoke, invokeAhead } from '../bridge';
import { holdingRow } from '../holding/holdingFixture';
import { sendStartupCalls } from './startupCalls';

const snapshot = (id: number, date: string) => ({
  snapshot_id: id,
  snapshot_date: date,
  total_value: 1000,
  in_market_value: 1000,
  ballast_value: 0,
  num_holdings: 1,
});

const sleeve = (sleeveId: string, symbols: string[]) => ({
  sleeveId,
  name: sleeveId,
  role: null,
  notesMarkdown: null,
  displayOrder: 0,
  symbolCount: symbols.length,
  totalValue: null,
  totalCostBasis: null,
  percentOfPortfolio: null,
  symbols,
  createdAt: '2024-01-01',
  updatedAt: '2024-01-01',
});

const answers: Record<string, unknown> = {
  get_portfolio_history: [snapshot(2, '2024-02-01'), snapshot(1, '2024-01-01')],
  get_sleeves: [sleeve('core', ['VTI']), sleeve('empty', [])],
  get_snapshot_holdings: { snapshot: snapshot(1, '2024-01-01'), holdings: [] },
  get_portfolio_data: [holdingRow({ symbol: 'VTI' })],
  get_onboarding_state: {
    state: 'onboarded',
    step_export_done: true,
    step_import_done: true,
    step_structure_done: true,
    last_import_at: null,
    completed_at: null,
  },
};

/** A bridge that answers every call at once and logs it as "command arguments". */
function installBridge(): string[] {
  const log: string[] = [];
  window.__ZARN_BRIDGE__ = {
    invoke: (cmd, args) => {
      log.push(`${cmd} ${JSON.stringify(args)}`);
      return Promise.resolve(answers[cmd] ?? []);
    },
  };
  return log;
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  cleanup();
  delete window.__ZARN_BRIDGE__;
  window.localStorage.clear();
});

describe('start-up calls', () => {
  it('ask the host exactly what the loaders ask, follow-ups included, and leave no answer behind', async () => {
    window.localStorage.setItem('zarn_data_source', 'Portfolio');
    const startWith = async (early: boolean) => {
      const log = installBridge();
      const sent = early ? sendStartupCalls() : Promise.resolve();
      render(<App />);
      await act(() => sent);
      for (let i = 0; i < 3; i++) await settle();
      cleanup();
      return log;
    };
    const plain = await startWith(false);
    const log = await startWith(true);

    expect([...log].sort()).toEqual([...plain].sort());
    expect(new Set(log).size).toBe(log.length);
    expect(new Set(log).size).toBe(log.length);
    const portfolio = '"source":"Portfolio"';
    expect(log).toEqual(
      expect.arrayContaining([
        `get_snapshot_holdings {"snapshotId":2,${portfolio}}`,
        `get_snapshot_holdings {"snapshotId":1,${portfolio}}`,
        `get_sleeve_transactions {"sleeveId":"core",${portfolio}}`,
        'get_onboarding_state {}',
      ]),
    );
    expect(log.filter((call) => call.includes('"sleeveId":"empty"'))).toEqual([]);

    // Asked again after start-up, every one of them goes to the host.
    const asked = log.length;
    for (const call of [...log]) {
      const space = call.indexOf(' ');
      await invoke(call.slice(0, space) as 'list_categories', JSON.parse(call.slice(space + 1)));
    }
    expect(log.length).toBe(2 * asked);
  });

  it('end for a command once it is asked anything else', async () => {
    const log = installBridge();
    void invokeAhead('list_categories', {});
    await bindSource('Demo')('list_categories', {});
    await invoke('list_categories', {});
    expect(log).toEqual(['list_categories {}', 'list_categories {"source":"Demo"}', 'list_categories {}']);
  });
});
