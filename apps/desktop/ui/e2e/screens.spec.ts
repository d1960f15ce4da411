import { expect } from '@playwright/test';
import { chooseMyPortfolio, historyCsv, importPositions, writeFile } from './data';
import { calledCommands, queueDialogAnswer, screenshotPath, testWithHost as test } from './host';
import { askedAndAnswered } from './loading';

test('after a positions import the Yields and Cash-like tabs show the holdings', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  // The import took today's snapshot; a manual one replaces it.
  await page.getByRole('button', { name: 'Create Manual Snapshot' }).click();
  await expect(page.getByText(/^✓ Snapshot created for \d{4}-\d{2}-\d{2}$/)).toBeVisible();
  await expect(page.getByText(/Snapshots recorded: 1 \| Last snapshot:/)).toBeVisible();

  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Yields', exact: true })).toBeVisible();
  await expect(page.locator('.yields-table tbody tr')).toHaveCount(2);
  await expect(page.locator('.summary-card', { hasText: 'Total Assets' })).toContainText('$4,950');
  await expect(page.locator('.summary-card', { hasText: 'Yielding Symbols' })).toContainText('Out of 2 total symbols');
  await page.screenshot({ path: screenshotPath('yields-01'), fullPage: true });
  // A typed 12-month yield is the income estimate's yield of a fund without a 30-day SEC yield.
  const bnd = page.locator('.yields-table tbody tr', { hasText: 'BND' });
  await page.getByLabel('BND 12-month yield (%)').fill('4.25');
  await page.getByLabel('BND 12-month yield (%)').blur();
  await expect(bnd.locator('td').last()).toHaveText(/^\$61\.6[23]$/);
  await expect(page.locator('.summary-card', { hasText: 'Yielding Symbols' }).locator('.metric')).toHaveText('1');
  await expect(page.locator('.yields-table tbody tr').first()).toContainText('BND');
  await page.screenshot({ path: screenshotPath('yields-02-edited'), fullPage: true });

  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Cash-like Assets', exact: true })).toBeVisible();
  // BND's category is not known yet: only the TOTAL line, and both holdings are offered.
  await expect(page.locator('.cashlike-table tbody tr')).toHaveCount(1);
  await page.getByRole('button', { name: '+ Add Asset' }).click();
  await expect(page.locator('.add-asset-picker__item')).toHaveCount(2);
  await page.screenshot({ path: screenshotPath('cashlike-01-picker'), fullPage: true });
  await page.getByPlaceholder('Search symbols...').fill('bond');
  await page.getByPlaceholder('Search symbols...').press('Enter');
  const row = page.locator('.cashlike-table tbody tr', { hasText: 'BND' });
  await expect(row).toContainText('Included');
  await expect(row).toContainText('$1,450');
  await page.screenshot({ path: screenshotPath('cashlike-02-included'), fullPage: true });
});

test('an open holding shows its price history chart and its transaction block', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  await page.locator('.portfolio-holding-header', { hasText: 'VTI' }).click();
  await expect(page.getByRole('heading', { name: 'Price History - VTI' })).toBeVisible();
  await expect(page.locator('#priceChart-VTI')).toBeVisible();
  await page.locator('.transaction-history__header').click();
  await expect(page.locator('.transaction-history__count')).toHaveText('0 transactions in last 365 days');
  await expect(page.getByText('No transactions found in the last 365 days')).toBeVisible();
  await page.screenshot({ path: screenshotPath('holding-01-detail'), fullPage: true });
});

test('Export CSV downloads the listed holdings', async ({ page, host }) => {
  await page.goto(host.url);
  await expect(page.locator('.portfolio-holding-item').first()).toBeVisible();
  // The list draws only the rows near the view; its heading counts them all.
  const count = Number((await page.locator('.holdings-meta').textContent())?.split(' ')[0]);
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export CSV' }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(`portfolio-export-${new Date().toISOString().slice(0, 10)}.csv`);
  await expect(page.getByText(`✓ Portfolio exported (${count} holdings)`)).toBeVisible();
});

test('Settings imports a transaction history file and says when nothing was chosen', async ({ page, host }) => {
  // Opened on the user's portfolio, so that every call logged is one for it.
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  const button = page.getByRole('button', { name: 'Select & Import Transaction CSVs' });

  // The account labels are the last of what the page asks for by itself.
  await askedAndAnswered(page, host, ['list_account_aliases', 'list_account_id_summary']);
  const before = (await calledCommands(host)).length;
  await queueDialogAnswer(host, null);
  await button.click();
  await expect(page.locator('#import-transactions .action-status')).toHaveText('No CSV files selected.');
  expect((await calledCommands(host)).slice(before)).toEqual(['plugin:dialog|open']);

  await queueDialogAnswer(host, writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv()));
  await button.click();
  await expect(page.getByText('✓ Imported 2 transactions from 1 account | 2 symbols')).toBeVisible();
  // Importing the same file again stores nothing new.
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await button.click();
  await expect(page.getByText('✓ Imported 0 transactions (2 duplicates skipped) from 1 account | 2 symbols')).toBeVisible();
  await page.screenshot({ path: screenshotPath('settings-01-history-import'), fullPage: true });
});
