import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, type Page } from '@playwright/test';
import type { HostCommands } from '../src/hostCommands';
import { queueDialogAnswer, startHost, type TestHost } from './host';

// Broker files the browser tests write into the host's data folder.

export const positionsCsv = [
  'Account Name,Symbol,Description,Quantity,Last Price,Current Value,Total Gain/Loss Dollar,Total Gain/Loss Percent,Cost Basis Total',
  'Rollover IRA,VTI,Vanguard Total Stock Market ETF,10,$250.00,"$2,500.00",+$500.00,+25.00%,"$2,000.00"',
  'Brokerage,BND,Vanguard Total Bond Market ETF,20,$72.50,"$1,450.00",-$50.00,-3.33%,"$1,500.00"',
  'Brokerage,VTI,Vanguard Total Stock Market ETF,4,$250.00,"$1,000.00",+$100.00,+11.11%,$900.00',
].join('\n');

export const usDate = (d: Date) =>
  `${String(d.getMonth() + 1).padStart(2, '0')}/${String(d.getDate()).padStart(2, '0')}/${d.getFullYear()}`;

export const daysAgo = (n: number) => {
  const d = new Date();
  d.setDate(d.getDate() - n);
  return d;
};

/** A sale of VTI and, three days later, a purchase of BND: one redeployment within the last year. */
export function historyCsv(): string {
  const sold = daysAgo(40);
  const bought = daysAgo(37);
  return [
    'Run Date,Action,Symbol,Description,Type,Price ($),Quantity,Commission ($),Fees ($),Accrued Interest ($),Amount ($),Cash Balance ($),Settlement Date',
    `${usDate(sold)},YOU SOLD VANGUARD TOTAL STOCK MKT,VTI,VANGUARD TOTAL STOCK MKT,Cash,200,-10,,,,2000,,${usDate(sold)}`,
    `${usDate(bought)},YOU BOUGHT VANGUARD TOTAL BOND MKT,BND,VANGUARD TOTAL BOND MKT,Cash,76,25,,,,-1900,,${usDate(bought)}`,
  ].join('\n');
}

export function writeFile(host: TestHost, name: string, text: string): string {
  const path = join(host.dataDir, name);
  writeFileSync(path, text);
  return path;
}

/** One command sent straight to the host, outside the page; a refusal throws. */
export async function call<C extends keyof HostCommands>(host: TestHost, cmd: C, args: HostCommands[C]['args']): Promise<HostCommands[C]['result']> {
  const res = await fetch(`${host.url}/ipc/${cmd}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  const body: unknown = await res.json();
  if (!res.ok) throw new Error(`${cmd} failed: ${JSON.stringify(body)}`);
  return body as HostCommands[C]['result'];
}

let demoDayRead: Promise<string> | undefined;

/**
 * The day of the demo's newest snapshot, the day its build is dated: a host
 * on it (`hostToday`) shows every screen of the demo as it was made to look,
 * whatever today is. Read once a run, from a host of its own.
 */
export function demoDay(): Promise<string> {
  demoDayRead ??= (async () => {
    const host = await startHost();
    try {
      const { to_date } = await call(host, 'get_snapshots_summary', { source: 'Demo' });
      if (!to_date) throw new Error('the demo database holds no snapshot');
      return to_date;
    } finally {
      await host.stop();
    }
  })();
  return demoDayRead;
}

/** One screen of a walk over every screen: how to open it and wait until it has drawn. */
export interface Screen {
  name: string;
  open(page: Page): Promise<void>;
}

export async function openTab(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name, exact: true }).click();
  await expect(page.locator('nav.tabs .tab.active')).toHaveText(name);
}

/** Portfolio with its first holding open, so that its account table shows. */
export const portfolioWithAHoldingOpen: Screen = {
  name: 'portfolio',
  open: async (page) => {
    await openTab(page, 'Portfolio');
    await page.locator('.portfolio-holding-header').first().click();
    await expect(page.locator('.portfolio-details-table').first()).toBeVisible();
  },
};

export async function chooseMyPortfolio(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Demo Portfolio' }).click();
  await page.getByRole('menuitem', { name: 'My Portfolio' }).click();
}

/** The positions import from Settings; the page ends on the user's portfolio. */
export async function importPositions(page: Page, host: TestHost): Promise<void> {
  await queueDialogAnswer(host, [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)]);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await page.getByText(/✓ Imported 2 symbols/).waitFor();
}
