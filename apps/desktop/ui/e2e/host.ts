import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test as base, expect, type Page } from '@playwright/test';
import { startTestHost } from '../../../../testkit/test_host.mjs';
import { e2eOut } from './outDir';

export interface TestHost {
  url: string;
  dataDir: string;
  stop(): Promise<void>;
}

/**
 * Starts the test host on a fresh data folder; it prints its address first.
 * The host finds the build's demo database itself; ZARN_TEST_RESOURCE_DIR
 * points it elsewhere for a manual run. With `today` (YYYY-MM-DD) its
 * commands take noon UTC of that day as now; `marketUrl` is where it asks
 * for prices.
 */
export async function startHost(today?: string, marketUrl = 'http://127.0.0.1:9'): Promise<TestHost> {
  const exe = process.env.ZARN_TEST_HOST;
  if (!exe) throw new Error('ZARN_TEST_HOST must name the zarn_test_host program');
  const dataDir = mkdtempSync(join(tmpdir(), 'zarn-e2e-'));
  // Nothing listens on the discard port: a price fetch fails at once and
  // never leaves this machine. A test may name a fake service of its own.
  const args = ['--data-dir', dataDir, '--market-url', marketUrl];
  if (process.env.ZARN_TEST_RESOURCE_DIR) args.push('--resource-dir', process.env.ZARN_TEST_RESOURCE_DIR);
  if (today) args.push('--today', today);
  const { url, child } = await startTestHost(exe, args);
  return {
    url,
    dataDir,
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/**
 * A test with its own test host on a fresh profile, and the bridge installed
 * in the page. With `hostToday` set (`test.use`), the host and the page both
 * take noon UTC of that day as now, and the page's clock stands still there.
 */
export const testWithHost = base.extend<{ hostToday: string | undefined; host: TestHost }>({
  hostToday: [undefined, { option: true }],
  // The clock goes into the page before any other script does, so that every
  // script put in by a fixture reads it too.
  page: async ({ page, hostToday }, use) => {
    if (hostToday) await page.clock.setFixedTime(`${hostToday}T12:00:00Z`);
    await use(page);
  },
  host: async ({ page, hostToday }, use) => {
    const host = await startHost(hostToday);
    await installBridge(page);
    await use(host);
    await host.stop();
  },
});

/**
 * The same with the decisions' prices counted as refreshed today, so that
 * Decisions only loads and nothing reaches for the network.
 */
export const testWithFreshPrices = testWithHost.extend<{ freshPrices: void }>({
  freshPrices: [
    async ({ page }, use) => {
      await page.addInitScript(() => localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now())));
      await use();
    },
    { auto: true },
  ],
});

/**
 * The desktop bridge, carried over HTTP: commands go to /ipc/<command>; the
 * file dialog answers from what the test queued on the host beforehand.
 */
export async function installBridge(page: Page): Promise<void> {
  await page.addInitScript(() => {
    // The number of calls not yet answered, for callsAnswered.
    let inFlight = 0;
    const count = (change: number) => {
      inFlight += change;
      document.documentElement.dataset.callsInFlight = String(inFlight);
    };
    const post = async (path: string, body: unknown, written?: (tables: readonly string[]) => void): Promise<unknown> => {
      count(1);
      try {
        const res = await fetch(path, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        });
        // The tables the call wrote, as the window's answer names them.
        const tables = res.headers.get('X-Tables-Written');
        if (tables !== null) written?.(tables === '' ? [] : tables.split(','));
        const value: unknown = await res.json();
        if (!res.ok) throw value;
        return value;
      } finally {
        count(-1);
      }
    };
    window.__ZARN_BRIDGE__ = {
      invoke: (cmd, args, written) => post(`/ipc/${encodeURIComponent(cmd)}`, args ?? {}, written),
    };
  });
}

/** Waits until every command the page has called has been answered. */
export async function callsAnswered(page: Page): Promise<void> {
  await expect(page.locator('html'), 'commands the page called are still unanswered').not.toHaveAttribute('data-calls-in-flight', /^[1-9]/);
}

/** Queues the answer of the next file dialog. */
export async function queueDialogAnswer(host: TestHost, answer: string | string[] | null): Promise<void> {
  const res = await fetch(`${host.url}/__test/dialog`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(answer),
  });
  if (!res.ok) throw new Error(`queueing a dialog answer failed: ${res.status}`);
}

/** The names of the commands the page has called, oldest first. */
export async function calledCommands(host: TestHost): Promise<string[]> {
  const res = await fetch(`${host.url}/__test/calls`);
  if (!res.ok) throw new Error(`reading the call log failed: ${res.status}`);
  return (await res.json()) as string[];
}

export function screenshotPath(name: string): string {
  return join(e2eOut, 'screenshots', `${name}.png`);
}
