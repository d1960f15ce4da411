import { expect } from '@playwright/test';
import { chooseMyPortfolio, demoDay, historyCsv, importPositions, writeFile } from './data';
import { queueDialogAnswer, screenshotPath, testWithFreshPrices } from './host';

const test = testWithFreshPrices;

test('a transaction history imported in Settings is scanned, proposed and confirmed into the ledger', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);

  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expect(page.getByText('✓ Imported 2 transactions from 1 account | 2 symbols')).toBeVisible();
  await page.screenshot({ path: screenshotPath('decisions-01-settings-history-import'), fullPage: true });

  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Allocation Decisions' })).toBeVisible();
  await expect(page.getByText(/No confirmed decisions yet\. Use/)).toBeVisible();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  const card = page.locator('.proposal-card');
  await expect(card).toHaveCount(1);
  await expect(card.locator('strong').first()).toHaveText('VTI → BND');
  await expect(card).toContainText('$2,000 sold · $1,900 redeployed (95%)');
  await expect(card).toContainText('Sold: 10 VTI @ $200.00');
  await expect(page.locator('.inbox-tabs .tab.active')).toHaveText('Proposed(1)');
  await page.screenshot({ path: screenshotPath('decisions-02-proposal'), fullPage: true });

  await card.getByRole('button', { name: 'Confirm' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog.getByRole('heading', { name: 'Confirm allocation decision' })).toBeVisible();
  await expect(dialog.getByText('Sources (sells) — attributed $1,900.00')).toBeVisible();
  await dialog.getByLabel('Notes').fill('Rotated into bonds');
  await page.screenshot({ path: screenshotPath('decisions-03-confirm-dialog') });
  await dialog.getByRole('button', { name: 'Confirm decision' }).click();
  await expect(dialog).toHaveCount(0);

  await expect(page.locator('.inbox-tabs .tab.active')).toHaveText('Decisions(1)');
  const ledgerRows = page.locator('.decision-ledger tbody tr');
  await expect(ledgerRows).toHaveCount(2);
  await expect(ledgerRows.first()).toContainText('VTI → BND');
  await expect(ledgerRows.first()).toContainText('Account Z12345678 · Configure label');
  await expect(page.locator('.decision-totals')).toContainText('1 decision');
  await expect(page.locator('.decision-card')).toContainText('Rotated into bonds');
  await expect(page.locator('.proposal-card')).toHaveCount(0);
  await page.screenshot({ path: screenshotPath('decisions-04-confirmed'), fullPage: true });

  // A label saved in Settings replaces the dashed chip. The accounts seen are read when the page starts.
  await page.reload();
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.locator('.decision-ledger .account-chip--unlabelled').click();
  await expect(page.getByRole('heading', { name: 'Account Labels' })).toBeVisible();
  await page.getByLabel('Label for Z12345678').fill('  Rollover IRA ');
  await page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Save' }).click();
  await expect(page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Clear' })).toBeVisible();
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await expect(page.locator('.decision-ledger .account-chip')).toHaveText('Rollover IRA');

  // A rescan leaves the confirmed proposal out.
  await page.getByRole('button', { name: 'Proposed' }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  await expect(page.getByText(/No proposals yet\. Click/)).toBeVisible();
});

test.describe('on the day the demo is dated', () => {
  // The scan looks back a year from today: on the demo's own day it finds the demo's trades.
  test.use({ hostToday: async ({}, use) => use(await demoDay()) });

  test('proposals scanned from one database are gone after a switch to the other', async ({ page, host }) => {
    await page.goto(host.url);
    // Holdings of the user's own, so that its Decisions screen shows the inbox rather than the first steps.
    await chooseMyPortfolio(page);
    await importPositions(page, host);
    await page.getByRole('button', { name: 'My Portfolio' }).click();
    await page.getByRole('menuitem', { name: 'Demo Portfolio' }).click();
    await page.getByRole('button', { name: 'Decisions', exact: true }).click();
    await page.getByRole('button', { name: 'Scan transactions' }).click();
    await expect(page.locator('.proposal-card').first()).toBeVisible();

    await chooseMyPortfolio(page);
    await expect(page.getByRole('heading', { name: 'Import Decisions from Transactions' })).toBeVisible();
    await expect(page.locator('.proposal-card')).toHaveCount(0);
    await expect(page.locator('.inbox-tabs .tab.active')).toHaveText('Proposed');
  });
});
