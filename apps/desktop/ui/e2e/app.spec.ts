import { expect } from '@playwright/test';
import { sleeveRowSeries } from '../src/app/sleeveSeries';
import { chooseMyPortfolio, positionsCsv, writeFile } from './data';
import { calledCommands, queueDialogAnswer, screenshotPath, testWithHost as test } from './host';
import { askedAndAnswered, screenLoaded } from './loading';

const dataTabs = [
  ['Structure', 'Structure reveals your capital intent.'],
  ['Performance', 'Performance tracks your portfolio over time.'],
  ['Decisions', 'Allocation Decisions show how your capital evolved.'],
  ['Categories', 'Categories classify what you own.'],
  ['Yields', 'Yields track what your portfolio earns.'],
  ['Cash-like', 'Cash-like reveals your liquidity reserves.'],
] as const;

test('first start with empty storage shows the demo portfolio at standard size', async ({ page, host }) => {
  await page.goto(host.url);
  await expect(page.getByRole('button', { name: 'Demo Portfolio' })).toBeVisible();
  await expect(page.getByText('Demo · Read Only')).toBeVisible();
  await expect(page.locator('.tab.active')).toHaveText('Portfolio');
  await expect(page.getByRole('heading', { name: 'Holdings overview' })).toBeVisible();
  const stored = await page.evaluate(() => ({
    source: localStorage.getItem('zarn_data_source'),
    size: localStorage.getItem('zarn_text_size'),
    px: getComputedStyle(document.documentElement).fontSize,
  }));
  expect(stored).toEqual({ source: 'Demo', size: 'standard', px: '16px' });
  await expect(page.locator('.portfolio-holding-item').first()).toBeVisible();
  await screenLoaded(page, 'the demo portfolio');
  await page.screenshot({ path: screenshotPath('01-first-start-demo'), fullPage: true });
});

test('an empty user portfolio shows First Steps and the empty-tab state on every data tab', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await expect(page.getByText('First Steps')).toBeVisible();
  await expect(page.getByText("Your portfolio is empty. In ~10 minutes you'll have full clarity.")).toBeVisible();
  await expect(page.getByRole('button', { name: 'Start setup' })).toBeDisabled();
  await page.screenshot({ path: screenshotPath('02-first-steps'), fullPage: true });
  for (const [tab, heading] of dataTabs) {
    await page.getByRole('button', { name: tab, exact: true }).click();
    await expect(page.locator('.empty-tab-state h2')).toHaveText(heading);
  }
  await page.screenshot({ path: screenshotPath('03-empty-tab'), fullPage: true });
  await page.getByRole('button', { name: 'Settings' }).click();
  await expect(page.locator('.empty-tab-state')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Select & Import CSVs' })).toBeVisible();
});

test('uploading a positions file from First Steps imports the holdings', async ({ page, host }) => {
  const csv = writeFile(host, 'Portfolio_Positions.csv', positionsCsv);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await queueDialogAnswer(host, [csv]);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.portfolio-holding-item')).toHaveCount(2);
  await expect(page.locator('.portfolio-holding-item .symbol')).toHaveText(['VTI', 'BND']);
  await expect(page.getByText('2 symbols across 2 accounts')).toBeVisible();
  await expect(page.locator('.onboarding-checklist')).toHaveCount(0);
  await expect(page.getByText('2 of 3 done')).toBeVisible();
  await expect(page.getByRole('button', { name: 'My Portfolio' })).toBeVisible();
  await page.locator('.portfolio-holding-header', { hasText: 'VTI' }).click();
  await expect(page.locator('.portfolio-details-table tbody tr')).toHaveCount(2);
  await page.screenshot({ path: screenshotPath('04-imported-holdings'), fullPage: true });
});

test('a gated write on the demo portfolio calls nothing and opens the read-only dialog', async ({ page, host }) => {
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await expect(page.getByLabel('Label for Y82640173')).toHaveValue('Taxable Brokerage');
  // The sleeves' row series come last of what the page asks for by itself, once it is idle.
  await askedAndAnswered(page, host, sleeveRowSeries.map(([cmd]) => cmd));
  const before = await calledCommands(host);
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await expect(page.getByRole('heading', { name: 'Demo Portfolio is Read Only' })).toBeVisible();
  await page.screenshot({ path: screenshotPath('05-demo-read-only') });
  expect(await calledCommands(host)).toEqual(before);
  await page.getByRole('button', { name: 'Switch to My Portfolio' }).click();
  await expect(page.getByRole('heading', { name: 'Demo Portfolio is Read Only' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'My Portfolio' })).toBeVisible();
});
