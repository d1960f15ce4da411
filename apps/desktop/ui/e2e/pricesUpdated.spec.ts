import { expect } from '@playwright/test';
import { testWithPriceService as test } from './chartService';
import { call, historyCsv, positionsCsv, writeFile } from './data';
import { screenshotPath } from './host';

// "Prices updated" tells when the ledger's prices were fetched, as the back
// end stores it, not when the page last asked for a refresh.

test.beforeEach(async ({ page }) => {
  // The user's portfolio, refreshed today as far as the page knows: a visit only loads.
  await page.addInitScript(() => {
    localStorage.setItem('zarn_data_source', 'Portfolio');
    localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now()));
  });
});

test('a ledger whose prices were never fetched says so, however recently the page refreshed', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z1.csv', historyCsv())] });
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  await page.locator('.proposal-card').first().getByRole('button', { name: 'Confirm' }).click();
  await page.getByRole('dialog', { name: 'Confirm allocation decision' }).getByRole('button', { name: 'Confirm decision' }).click();

  const line = page.locator('.decision-price-status [role="status"]');
  const reopened = async () => {
    await page.reload();
    await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  };
  await expect(line).toHaveText('Prices: not yet updated');
  await reopened();
  await expect(line).toHaveText('Prices: not yet updated');

  await page.getByRole('button', { name: 'Refresh now' }).click();
  await expect(line).toHaveText(/^Prices updated: \S.*\d/);
  const updated = await line.innerText();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: screenshotPath('prices-updated'), fullPage: true });
  // The same time after a reload: it is the stored price's.
  await reopened();
  await expect(line).toHaveText(updated);
});
