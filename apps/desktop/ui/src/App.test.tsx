// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { holdingRow } from '../test/holdingFixture';
import type { PortfolioSymbolRow } from './records';

interface Call {
  cmd: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
}

// A bridge whose answers the test hands out one by one.
function installBridge(): Call[] {
  const calls: Call[] = [];
  window.__ZARN_BRIDGE__ = {
    invoke: (cmd, args) => new Promise((resolve) => calls.push({ cmd, args, resolve })),
  };
  return calls;
}

const holding = (symbol: string): PortfolioSymbolRow =>
  holdingRow({
    symbol,
    description: `${symbol} description`,
    totalValue: 1000,
    totalQuantity: 10,
    totalCostBasis: 900,
    totalGainLoss: 100,
    gainLossPercent: 11.11,
  });

function answer(calls: Call[], cmd: string, source: string, value: unknown): void {
  const call = calls.find((c) => c.cmd === cmd && c.args.source === source);
  if (!call) throw new Error(`no ${cmd} call for ${source}`);
  call.resolve(value);
}

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  delete window.__ZARN_BRIDGE__;
  vi.restoreAllMocks();
});

describe('App', () => {
  it('drops answers that arrive after the data source changed', async () => {
    window.localStorage.setItem('zarn_data_source', 'Portfolio');
    const calls = installBridge();
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'My Portfolio' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Demo Portfolio/ }));
    await act(async () => {
      answer(calls, 'get_portfolio_data', 'Demo', [holding('DEMO')]);
      answer(calls, 'get_portfolio_data', 'Portfolio', [holding('MINE')]);
    });
    expect(await screen.findByText('DEMO')).toBeTruthy();
    expect(screen.queryByText('MINE')).toBeNull();
    expect(window.localStorage.getItem('zarn_data_source')).toBe('Demo');
  });

  it('starts with a storage that throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    render(<App />);
    expect(screen.getByRole('button', { name: 'Demo Portfolio' })).toBeTruthy();
    expect(document.documentElement.style.getPropertyValue('--base-font-size')).toBe('16px');
  });

  it('writes back the defaults for unknown stored values and applies the text size', () => {
    window.localStorage.setItem('zarn_data_source', 'portfolio');
    window.localStorage.setItem('zarn_text_size', 'huge');
    render(<App />);
    expect(window.localStorage.getItem('zarn_data_source')).toBe('Demo');
    expect(window.localStorage.getItem('zarn_text_size')).toBe('standard');
    cleanup();
    window.localStorage.setItem('zarn_text_size', 'comfortable');
    render(<App />);
    expect(document.documentElement.style.getPropertyValue('--base-font-size')).toBe('18px');
  });

  it('closes the source menu on Escape and on a press outside, and toggles it from its button', () => {
    render(<App />);
    const button = screen.getByRole('button', { name: 'Demo Portfolio' });
    const menu = () => screen.queryByRole('menu');
    fireEvent.click(button);
    expect(menu()).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(menu()).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByText('Holdings overview'));
    expect(menu()).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(menu()).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: /My Portfolio/ }));
    expect(menu()).toBeTruthy();
  });

  it('gates a write on Demo without calling it, and "Switch to My Portfolio" reloads the user data', async () => {
    const calls = installBridge();
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    fireEvent.click(screen.getByRole('button', { name: 'Select & Import CSVs' }));
    expect(screen.getByText('Demo Portfolio is Read Only')).toBeTruthy();
    expect(calls.map((c) => c.cmd)).not.toContain('plugin:dialog|open');
    fireEvent.click(screen.getByRole('button', { name: 'Switch to My Portfolio' }));
    expect(screen.queryByText('Demo Portfolio is Read Only')).toBeNull();
    expect(calls.filter((c) => c.cmd === 'get_portfolio_data').map((c) => c.args.source)).toEqual(['Demo', 'Portfolio']);
  });

  it('asks first for what the first screen draws, the rest when idle, and nothing again on repeat visits', async () => {
    window.localStorage.setItem('zarn_data_source', 'Portfolio');
    const snapshot = (id: number, date: string) => ({
      snapshot_id: id,
      snapshot_date: date,
      total_value: 1000,
      in_market_value: 1000,
      ballast_value: 0,
      num_holdings: 1,
    });
    const sleeve = (sleeveId: string, symbols: string[]) => ({ sleeveId, name: sleeveId, symbols, displayOrder: 0, totalValue: null });
    const answers: Record<string, unknown> = {
      get_portfolio_history: [snapshot(2, '2024-02-01'), snapshot(1, '2024-01-01')],
      get_sleeves: [sleeve('core', ['VTI']), sleeve('empty', [])],
      get_snapshot_holdings: { snapshot: snapshot(1, '2024-01-01'), holdings: [] },
      get_portfolio_data: [holding('VTI')],
      get_onboarding_state: { state: 'onboarded', step_export_done: true, step_import_done: true, step_structure_done: true },
      get_snapshots_summary: { total_snapshots: 2, from_date: '2024-01-01', to_date: '2024-02-01', current_snapshot: null },
    };
    const log: string[] = [];
    window.__ZARN_BRIDGE__ = {
      invoke: (cmd, args) => {
        log.push(`${cmd} ${JSON.stringify(args)}`);
        return Promise.resolve(answers[cmd] ?? []);
      },
    };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<App />);
    // The filled sleeve's value and performance: no sleeve is expanded, so no chart's series.
    await waitFor(() => expect(log.filter((c) => c.startsWith('get_sleeve_'))).toHaveLength(2));
    await waitFor(() => expect(log.some((c) => c.startsWith('list_account_id_summary'))).toBe(true));
    const firstScreen = Math.max(
      ...['get_portfolio_data', 'get_onboarding_state', 'get_sleeves', 'get_snapshot_holdings {"snapshotId":1'].map((cmd) =>
        log.findIndex((c) => c.startsWith(cmd)),
      ),
    );
    for (const later of ['get_sleeve_', 'list_categories', 'list_cashlike_holdings', 'list_account_id_summary']) {
      expect(log.findIndex((c) => c.startsWith(later))).toBeGreaterThan(firstScreen);
    }
    expect(log.filter((c) => c.includes('"sleeveId":"empty"'))).toEqual([]);
    expect(new Set(log).size).toBe(log.length);

    // A screen asks for its reads as it is drawn.
    const visit = async (tab: string) => {
      fireEvent.click(screen.getByRole('button', { name: tab }));
      await waitFor(() => expect(document.querySelector('nav.tabs .tab.active')?.textContent).toBe(tab));
    };
    await visit('Structure');
    await visit('Performance');
    await waitFor(() => expect(log.some((c) => c.startsWith('get_modified_dietz'))).toBe(true));
    const asked = log.length;
    await visit('Portfolio');
    await visit('Structure');
    await visit('Performance');
    await act(async () => {});
    expect(log.slice(asked)).toEqual([]);
  });
});
