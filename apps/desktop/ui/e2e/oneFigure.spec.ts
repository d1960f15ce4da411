import { readFileSync } from 'node:fs';
import { expect, type Page } from '@playwright/test';
import { formatPercent, formatSignedDollars, formatSignedPercent } from '../src/format';
import { annualIncome } from '../src/income';
import { valueChange } from '../src/portfolio';
import type { PortfolioSymbolRow } from '../src/records';
import { call, chooseMyPortfolio, openTab, positionsHeader, writeFile } from './data';
import { testWithFreshPrices as test, type TestHost } from './host';

// Each figure from the one stored fact, on every view that shows it: two
// monthly downloads of one account holding a money-market sweep that took a
// $5,000 deposit, a bond fund known only by its 12-month yield, a fund of no
// known yield, a short call bought back toward nothing, and a pending line.

test.use({ hostToday: '2026-12-17' });

const call_ = '-QQQ261218C500';

const positions = (downloaded: string, sweep: string, bondPrice: string, bondValue: string, callPrice: string, callValue: string) =>
  [
    positionsHeader,
    `Individual,FCASH**,CASH,,,"${sweep}",,,`,
    `Individual,BND,Vanguard Total Bond Market ETF,200,${bondPrice},"${bondValue}",,,"$14,000.00"`,
    'Individual,FUNDX,Treasury Income Fund,100,$50.00,"$5,000.00",,,"$5,000.00"',
    `Individual,${call_},CALL (QQQ) INVESCO QQQ TR DEC 18 26 $500,-1,${callPrice},${callValue},,,`,
    'Individual,Pending Activity,,,,-$150.00,,,',
    '',
    `"Date downloaded ${downloaded}"`,
  ].join('\n');

// 10,000 + 15,090 + 5,000 − 125 − 150 on Nov 30.
const total = 29_815;

/** A money or percent text as the page writes it ("−$1,234.50", "−0.6%") as a number. */
const figure = (text: string): number => Number(text.replace(/[^\d.\u2212-]/g, '').replace('\u2212', '-'));

async function twoMonths(page: Page, host: TestHost): Promise<PortfolioSymbolRow[]> {
  const oct = positions('Oct-30-2026 6:12 p.m ET', '$5,000.00', '$75.00', '$15,000.00', '$8.50', '-$850.00');
  const nov = positions('Nov-30-2026 6:12 p.m ET', '$10,000.00', '$75.45', '$15,090.00', '$1.25', '-$125.00');
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions_Oct.csv', oct)] });
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions_Nov.csv', nov)] });
  // The broker's 30-day SEC yield of the sweep; the bond fund's 12-month yield alone.
  await call(host, 'update_market_data_fields', {
    updates: [
      { symbol: 'FCASH**', trailing_yield: 4.0, yield_30_day_sec: 4.02 },
      { symbol: 'BND', trailing_yield: 3.1 },
    ],
    source: 'Portfolio',
  });
  for (const symbol of ['FCASH**', 'FUNDX']) await call(host, 'add_cashlike_inclusion', { symbol, source: 'Portfolio' });
  await call(host, 'update_symbol_category', { symbol: 'BND', newCategory: 'Bonds', source: 'Portfolio' });
  const [sleeve] = await call(host, 'get_sleeves', { source: 'Portfolio' });
  for (const symbol of ['FCASH**', 'BND']) await call(host, 'add_symbol_to_sleeve', { sleeveId: sleeve!.sleeveId, symbol, source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await expect(page.locator('.summary-card-total .metric')).toHaveText('$29,815');
  return call(host, 'get_portfolio_data', { source: 'Portfolio' });
}

test('a short call bought back toward nothing is the holder’s gain', async ({ page, host }) => {
  await twoMonths(page, host);
  const change = valueChange(-850, -125)!;
  expect(change.dollarChange).toBe(725);
  const item = page.locator('.portfolio-holding-item', { has: page.locator('.symbol', { hasText: call_ }) });
  const delta = item.locator('.snapshot-delta');
  await expect(delta).toHaveClass(/snapshot-delta--positive/);
  await expect(delta.locator('.snapshot-delta-main')).toHaveText(`▲ ${formatSignedPercent(change.pct)}`);
  await expect(delta.locator('.snapshot-delta-dollar')).toHaveText(formatSignedDollars(725));
  await expect(delta.locator('.snapshot-delta-label')).toHaveText('vs Oct 30');
});

test('a deposit into the sweep is a flow in the flow view, and the market move is the one the cost-basis return sees', async ({ page, host }) => {
  await twoMonths(page, host);
  // Oct 30 → Nov 30: 20,000 → 25,090, of which 5,000 came in: the market moved 90.
  const move = 25_090 - 20_000 - 5_000;
  await openTab(page, 'Portfolio');
  await expect(page.locator('.change-main.change-mono')).toContainText(`▲ ${formatSignedDollars(move, 'en-US')}`);
  await openTab(page, 'Structure');
  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  const period = page.getByRole('button', { name: /^All Sleeves, Oct 30 to Nov 30: / }).first();
  await expect(period).toHaveAccessibleName(
    new RegExp(`Cash Flow \\+\\$5,000, Market Impact \\(est\\.\\) \\+${formatPercent((move / 20_000) * 100).replace('.', '\\.')}, End \\$25,090\\.$`),
  );
});

test('an unknown yield reads “—” on Yields and Cash-like, and weighs nothing', async ({ page, host }) => {
  const rows = await twoMonths(page, host);
  const bySymbol = (s: string) => rows.find((r) => r.symbol === s)!;
  await openTab(page, 'Yields');
  const row = (symbol: string) => page.locator('.yields-table tbody tr', { has: page.locator('td:first-child', { hasText: symbol }) });
  // the 12-month yield counts where the fund has no 30-day SEC yield
  await expect(row('BND').locator('td').nth(5)).toHaveText('—');
  await expect(row('BND').locator('td').nth(7)).toHaveText('$467.79');
  expect(annualIncome(bySymbol('BND'))).toBe(467.79);
  await expect(row('FUNDX').locator('td').nth(7)).toHaveText('—');
  await expect(page.locator('.summary-card', { hasText: 'Non-Yielding' }).locator('.metric')).toHaveText('0');
  await expect(page.locator('.summary-card', { hasText: 'Yield Unknown' }).locator('.card-small')).toHaveText(`${call_}, FUNDX`);

  // typing a 12-month yield keeps the broker's 30-day SEC yield
  const field = page.getByLabel('FCASH** 12-month yield (%)');
  await field.fill('4.1');
  await field.press('Tab');
  await expect(page.getByText('Saved FCASH** 12-month yield (%): 4.10.')).toBeAttached();
  await expect(row('FCASH**').locator('td').nth(5)).toHaveText('4.02%');

  await openTab(page, 'Cash-like');
  const cash = (symbol: string) => page.locator('.cashlike-table tbody tr', { has: page.locator('td:first-child', { hasText: symbol }) });
  await expect(cash('FUNDX').locator('td').nth(6)).toHaveText('—');
  await expect(cash('FCASH**').locator('td').nth(6)).toHaveText('4.02%');
  // the reserve's 30-day yield is the sweep's alone, the fund of no known yield left out
  await expect(page.locator('.cashlike-total td').nth(5)).toHaveText('4.02%');
});

test('the Yields and Categories cards add up to the total beside them, the pending line among them', async ({ page, host }) => {
  await twoMonths(page, host);
  await openTab(page, 'Yields');
  const card = (label: string) => page.locator('.summary-card', { has: page.locator('.label', { hasText: new RegExp(`^${label}$`) }) });
  await expect(card('Total Assets').locator('.metric')).toHaveText('$29,815');
  // "$4,875 (16.4%)" before the group's symbols
  const groups = await Promise.all(
    ['Non-Yielding', 'Yield Unknown'].map(async (l) => /^(\S+) \((\S+)\)/.exec((await card(l).locator('.card-note').textContent()) ?? '') ?? []),
  );
  const [groupValues, groupShares] = [groups.map((g) => figure(g[1] ?? '')), groups.map((g) => figure(g[2] ?? ''))];
  const yielding = figure((await card('Yielding Assets').locator('.metric').textContent()) ?? '');
  const yieldingShare = figure((await card('Yielding Assets').locator('.card-note').textContent()) ?? '');
  const pending = figure((await card('Pending Activity').locator('.metric').textContent()) ?? '');
  const pendingShare = figure((await card('Pending Activity').locator('.card-note').textContent())?.split('%')[0] ?? '');
  expect(yielding + groupValues[0]! + groupValues[1]! + pending).toBeCloseTo(total, 0);
  expect(Math.round((yieldingShare + groupShares[0]! + groupShares[1]! + pendingShare) * 10)).toBe(1000);
  // the table's values with its pending line make its Total line
  const values = (await page.locator('.yields-table tbody td:nth-child(7), .yields-pending td:nth-child(2)').allTextContents()).map(figure);
  expect(values.reduce((a, b) => a + b, 0)).toBeCloseTo(total, 2);
  await expect(page.locator('.yields-total td').nth(1)).toHaveText('$29,815.00');

  await openTab(page, 'Categories');
  await expect(page.locator('.summary-card-total .metric')).toHaveText('$29,815');
  const breakdown = page.locator('.category-breakdown-card');
  await expect(breakdown.locator('.label')).toHaveText(['Bonds', 'Uncategorized', 'Pending Activity']);
  const amounts = (await breakdown.locator('.metric').allTextContents()).map(figure);
  expect(amounts.reduce((a, b) => a + b, 0)).toBeCloseTo(total, 0);
  const shares = (await breakdown.locator('.summary-card-note').allTextContents()).map((t) => figure(t.split('·')[1] ?? ''));
  expect(Math.round(shares.reduce((a, b) => a + b, 0) * 10)).toBe(1000);
});

test('an account of the positions is labelled once, and found and written by its label', async ({ page, host }) => {
  await twoMonths(page, host);
  await page.getByRole('button', { name: 'Settings' }).click();
  const field = page.getByLabel('Label for Individual');
  await field.fill('Household Core');
  await field.press('Enter');
  await expect(page.locator('.account-labels tr', { has: field }).getByRole('button', { name: 'Clear' })).toBeVisible();

  await openTab(page, 'Portfolio');
  await page.getByPlaceholder('Search by symbol, account...').fill('household');
  const items = page.locator('.holdings-list .portfolio-holding-item');
  await expect(items).toHaveCount(4);
  await items.first().locator('.portfolio-holding-header').click();
  await expect(items.first().locator('.portfolio-details-table tbody td').first()).toHaveText('Household Core');
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export CSV' }).click();
  const csv = readFileSync((await (await download).path())!, 'utf8');
  expect(csv).toContain(',Household Core,');
  expect(csv).not.toContain('Individual');
});
