// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from './App';
import { holdingRow } from './holding/holdingFixture';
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
});
