import { fileURLToPath } from 'node:url';
import { expect } from '@playwright/test';
import { chooseMyPortfolio, openTab } from './data';
import { queueDialogAnswer, testWithHost } from './host';

// A positions export without a cost column: its gains are unknown, and read so.

const test = testWithHost;

const noCostFile = fileURLToPath(new URL('../../../../tests/fixtures/broker_layouts/Portfolio_Positions_No_Cost.csv', import.meta.url));

test('a holding from a file without a cost column reads its gain as unknown', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();
  await queueDialogAnswer(host, [noCostFile]);
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await expect(page.getByText('No cost basis in Portfolio_Positions_No_Cost.csv: its gains are unknown')).toBeVisible();

  await openTab(page, 'Portfolio');
  const vxus = page.locator('.portfolio-holding-item', { has: page.locator('.symbol', { hasText: 'VXUS' }) });
  await expect(vxus.locator('.total-value')).toHaveText('$1,800.00');
  await expect(vxus.locator('.gain-loss-combined')).toHaveText('--');
  await expect(page.locator('.portfolio-holding-item .gain-loss-combined')).toHaveText(['--', '--']);

  await vxus.locator('.portfolio-holding-header').click();
  const cells = vxus.locator('.portfolio-details-table tbody td');
  // Purchase price, both gains and the cost: none is known.
  await expect(cells).toHaveText(['Rollover IRA', '$1,800.00', '30', '$60.00', '--', '--', '--', '--']);
});
