import { expect } from '@playwright/test';
import { call, positionsHeader, writeFile } from './data';
import { screenshotPath, testWithHost as test } from './host';
import { chartDrawn } from './pixels';

const januaryPositions = [
  positionsHeader,
  'Brokerage,VTI,Vanguard Total Stock Market ETF,40,$200.00,"$8,000.00","+$1,000.00",+14.29%,"$7,000.00"',
  'Brokerage,BND,Vanguard Total Bond Market ETF,50,$80.00,"$4,000.00",-$100.00,-2.44%,"$4,100.00"',
  'Brokerage,OLD,Old Holdings Inc,10,$30.00,$300.00,+$50.00,+20.00%,$250.00',
].join('\n');

const todayPositions = [
  positionsHeader,
  'Brokerage,VTI,Vanguard Total Stock Market ETF,50,$220.00,"$11,000.00","+$2,000.00",+22.22%,"$9,000.00"',
  'Brokerage,BND,Vanguard Total Bond Market ETF,50,$78.00,"$3,900.00",-$200.00,-4.88%,"$4,100.00"',
].join('\n');

test('the Performance tab compares two snapshots and counts a manual cash flow until it is unticked', async ({ page, host }) => {
  // January's holdings, kept as the snapshot of 2024-01-05; then today's import.
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'January.csv', januaryPositions)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05' });
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Today.csv', todayPositions)] });

  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();

  const screen = page.locator('.performance-screen');
  await expect(screen.locator('.summary-card-total .summary-card-value')).toHaveText('$14,900');
  await expect(screen.locator('#performanceChart')).toBeVisible();
  await expect(screen.locator('.perf-period')).toContainText('From 2024-01-05 to ');
  await expect(screen.locator('.performance-card-total .summary-card-value')).toHaveText('+$2,600');
  await expect(screen.getByRole('cell', { name: 'OLD' })).toBeVisible();
  await expect(screen.getByText('No external flows recorded yet.')).toBeVisible();

  const flowsCard = screen.locator('.perf-dietz-card', { hasText: 'Net External Flows' });
  await expect(flowsCard).toContainText('0 flows in period');

  await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
  await page.locator('#flow-date').fill('2024-02-01');
  await page.locator('#flow-amount').fill('1000');
  await page.locator('#flow-desc').fill('Year-start deposit');
  await screen.getByRole('button', { name: 'Save' }).click();

  const row = screen.locator('tr', { hasText: 'Year-start deposit' });
  await expect(row).toBeVisible();
  await expect(row).toContainText('+$1,000');
  await expect(row).toContainText('manual');
  await expect(flowsCard).toContainText('+$1,000');
  await expect(flowsCard).toContainText('1 flow in period');
  await expect(screen.getByRole('button', { name: 'Cancel' })).toHaveCount(0);

  // The box follows the stored flag, so it changes once the result is read again.
  await row.getByRole('checkbox').click();
  await expect(row.getByRole('checkbox')).not.toBeChecked();
  await expect(row).toHaveClass(/perf-flow--excluded/);
  await expect(flowsCard).toContainText('0 flows in period');

  await screen.getByText('Flow-Adjusted', { exact: true }).click();
  const stored = await page.evaluate(() => localStorage.getItem('zarn:performanceVisibleLines'));
  expect(JSON.parse(stored ?? '{}')).toMatchObject({ total: true, flowAdjusted: true, sp500: true });

  await chartDrawn(page.locator('#performanceChart'));
  await page.screenshot({ path: screenshotPath('perf-01-two-snapshots-flow'), fullPage: true });
});
