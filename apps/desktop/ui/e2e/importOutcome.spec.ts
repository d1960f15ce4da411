import { expect } from '@playwright/test';
import { chooseMyPortfolio, positionsCsv, writeFile } from './data';
import { queueDialogAnswer, testWithHost } from './host';

// After every import the page says what was read, and what was not and why.

const test = testWithHost;

const warningColour = 'rgb(180, 83, 9)';

/** One account's history that holds only a dividend: a file of the right kind that gives nothing. */
const dividendOnlyHistory = [
  'Run Date,Action,Symbol,Description,Type,Price,Quantity,Commission,Fees,Accrued Interest,Amount,Cash Balance,Settlement Date',
  '06/14/2024,DIVIDEND RECEIVED VANGUARD TOTAL STOCK MKT (VTI) (Cash),VTI,VANGUARD TOTAL STOCK MKT,Cash,,0.000,,,,8.20,4258.60,06/14/2024',
].join('\n');

test('First Steps names a history file among the uploads, and why an upload of it alone failed', async ({ page, host }) => {
  const history = writeFile(host, 'History_for_Account_T1.csv', dividendOnlyHistory);
  const positions = writeFile(host, 'Portfolio_Positions.csv', positionsCsv);
  await page.goto(host.url);
  await chooseMyPortfolio(page);

  await queueDialogAnswer(host, [history]);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.onboarding-checklist')).toContainText(
    'CSV import failed: core error: no positions read from the chosen files: History_for_Account_T1.csv: ' +
      'a transaction history, to be imported under Import Transaction History',
  );

  await queueDialogAnswer(host, [positions, history]);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.portfolio-holding-item')).toHaveCount(2);
  const skipped =
    'Nothing read from History_for_Account_T1.csv: a transaction history, to be imported under Import Transaction History';
  await expect(page.locator('.onboarding-banner')).toContainText(skipped);
  await page.getByRole('button', { name: 'Settings' }).click();
  await expect(page.getByText('✓ Imported 2 symbols, 3 holdings')).toBeVisible();
  await expect(page.locator('.action-status', { hasText: skipped })).toBeVisible();
});

test('a history import that reads nothing is a warning with its reason', async ({ page, host }) => {
  const history = writeFile(host, 'History_for_Account_T1.csv', dividendOnlyHistory);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();
  await queueDialogAnswer(host, [history]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  const outcome = page.locator('.action-status', { hasText: '⚠ Imported 0 transactions from 1 account' });
  await expect(outcome).toBeVisible();
  await expect(outcome).toHaveCSS('color', warningColour);
  await expect(outcome).toContainText('Nothing read from History_for_Account_T1.csv: no trades or cash movements');
  await expect(page.getByText('✓ Imported 0 transactions')).toHaveCount(0);
});
