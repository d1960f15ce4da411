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
  const failed = page.locator('.onboarding-checklist .failure-notice');
  await expect(failed.locator('.failure-notice__sentence')).toHaveText(
    /^CSV import failed: This is a transaction history, not a positions export\. Import it under Import Transaction History/,
  );
  await expect(failed.locator('details.program-text code')).toHaveText(
    'core error: no positions read from the chosen files: History_for_Account_T1.csv: ' +
      'a transaction history, to be imported under Import Transaction History',
  );

  await queueDialogAnswer(host, [positions, history]);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.portfolio-holding-item')).toHaveCount(2);
  const skipped =
    'Nothing read from History_for_Account_T1.csv: a transaction history, to be imported under Import Transaction History';
  await expect(page.locator('.onboarding-banner')).toContainText(skipped);
  await page.getByRole('button', { name: 'Settings' }).click();
  // Said where the user acted, in First Steps, not again beside a button never used.
  await expect(page.getByText('✓ Imported 2 symbols, 3 holdings')).toHaveCount(0);
  await expect(page.locator('.action-status', { hasText: skipped })).toHaveCount(0);
});

test('a history of dividends only is read, not refused', async ({ page, host }) => {
  const history = writeFile(host, 'History_for_Account_T1.csv', dividendOnlyHistory);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();
  await queueDialogAnswer(host, [history]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expect(page.getByText(/Imported 0 transactions/)).toBeVisible();
  await expect(page.getByText(/Transaction import failed/)).toHaveCount(0);
});

/** A purchase, and a reinvestment, which the broker writes without a settlement date. */
const historyWithAReinvestment = [
  'Run Date,Action,Symbol,Description,Type,Price,Quantity,Commission,Fees,Accrued Interest,Amount,Cash Balance,Settlement Date',
  '06/03/2024,YOU BOUGHT VANGUARD TOTAL STOCK MKT (VTI) (Cash),VTI,VANGUARD TOTAL STOCK MKT,Cash,250.00,10,,,,-2500.00,1250.40,06/05/2024',
  '06/14/2024,REINVESTMENT VANGUARD TOTAL STOCK MKT (VTI) (Cash),VTI,VANGUARD TOTAL STOCK MKT,Cash,250.00,0.033,,,,-8.20,1250.40,',
  '',
  '"Date downloaded 06/28/2024 7:30 PM ET"',
].join('\n');

/** The positions with a row of money that names no holding, and one whose quantity does not read. */
const positionsWithRowsOfUnreadableFields = [
  positionsCsv,
  'Brokerage,,,,,"$5,000.00",,,',
  'Brokerage,IVV,iShares Core S&P 500 ETF,abc,$600.00,"$1,200.00",,,',
].join('\n');

test('rows left out make an import amber, each named with its line and reason', async ({ page, host }) => {
  const history = writeFile(host, 'History_for_Account_T1.csv', historyWithAReinvestment);
  const positions = writeFile(host, 'Portfolio_Positions.csv', positionsWithRowsOfUnreadableFields);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();

  await queueDialogAnswer(host, [positions]);
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  // What was left out is named with its money; a holding read without its quantity says so.
  const positionsOutcome = page.locator('.action-status', {
    hasText: '⚠ Imported 3 symbols, 4 holdings, 1 row left out ($5,000.00)',
  });
  await expect(positionsOutcome).toBeVisible();
  await expect(positionsOutcome).toHaveCSS('color', warningColour);
  await expect(positionsOutcome.getByRole('listitem')).toHaveText([
    'Line 5 of Portfolio_Positions.csv (Brokerage): no symbol ($5,000.00)',
    "Read with a field unknown: Line 6 of Portfolio_Positions.csv (Brokerage, IVV, iShares Core S&P 500 ETF): the quantity 'abc' is not a number, read as unknown ($1,200.00)",
  ]);

  await queueDialogAnswer(host, [history]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  const historyOutcome = page.locator('.action-status', {
    hasText: '⚠ Imported 1 transactions from 1 account | 1 symbol, 1 row left out (−$8.20)',
  });
  await expect(historyOutcome).toBeVisible();
  await expect(historyOutcome).toHaveCSS('color', warningColour);
  await expect(historyOutcome.getByRole('listitem')).toHaveText([
    'Line 3 of History_for_Account_T1.csv (06/14/2024, REINVESTMENT VANGUARD TOTAL STOCK MKT (VTI) (Cash), VTI): ' +
      'a reinvestment of a dividend, which is not read as a trade (−$8.20)',
  ]);
  await expect(page.getByText(/✓ Imported/)).toHaveCount(0);
});
