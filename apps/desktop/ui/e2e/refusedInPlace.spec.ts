import { expect } from '@playwright/test';
import { call, chooseMyPortfolio, positionsCsv, writeFile } from './data';
import { calledCommands, callsAnswered, screenshotPath, testWithFreshPrices as test } from './host';

// A figure no investor means (a flow of 1e300, a yield of -5 % or 99,999 %) is
// refused at its field, in the user's words, and nothing is sent.

test('a manual flow beyond any deposit is refused at its amount, and not sent', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05', source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const screen = page.locator('.performance-screen');
  await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
  await page.locator('#flow-date').fill('2024-02-01');
  for (const typed of ['1e300', '99999999999999999999', '1000000000']) {
    await page.locator('#flow-amount').fill(typed);
    await screen.getByRole('button', { name: 'Save' }).click();
    await expect(page.locator('#flow-amount-problem'), typed).toHaveText('✗ Enter an amount below $1,000,000,000: a larger one is surely a slip of the keys.');
    await expect(page.locator('#flow-amount'), typed).toBeFocused();
  }
  await callsAnswered(page);
  expect(await calledCommands(host)).not.toContain('add_manual_cash_flow');
});

test("a yield below 0 % or above 100 % is refused beside the table, the stored figure kept", async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  const field = page.getByRole('spinbutton', { name: 'VTI 12-month yield (%)' });
  for (const [typed, said] of [
    ['-5', '✗ VTI 12-month yield (%) not saved: A yield cannot be below 0 %. Enter 0 or more, or clear the field.'],
    ['99999', '✗ VTI 12-month yield (%) not saved: Enter the yield in percent, from 0 to 100 (3.5 for a yield of 3.5 %).'],
  ] as const) {
    await field.fill(typed);
    await field.press('Tab');
    await expect(page.locator('.yields-edit-failure'), typed).toHaveText(said);
    await expect(field, typed).toHaveValue('');
  }
  await page.screenshot({ path: screenshotPath('typed-yield-refused') });
  await callsAnswered(page);
  expect(await calledCommands(host)).not.toContain('update_market_data_fields');
  // A figure it can hold is saved, and the refusal goes with its cause.
  await field.fill('3.5');
  await field.press('Tab');
  await expect(page.locator('.yields-edit-failure')).toHaveCount(0);
  await expect.poll(() => calledCommands(host)).toContain('update_market_data_fields');
});

test('a taken category name is refused inside its dialog, the typed name kept', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_category', { name: 'Growth', source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '+ New category' }).click();
  const dialog = page.getByRole('dialog', { name: 'New category' });
  const name = dialog.getByPlaceholder('e.g., Infrastructure, AI Platforms');
  await name.fill('Growth');
  await name.press('Enter');
  await expect(dialog.locator('.failure-notice__sentence')).toHaveText(/^A category named 'Growth' already exists\. Choose another name\.$/);
  await expect(name).toHaveValue('Growth');
  await expect(page.locator('.action-message')).toHaveCount(0);
  await name.fill('Growth Two');
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.locator('.action-message')).toHaveText("Created category 'Growth Two'. Drag symbols here to populate it.");
});
