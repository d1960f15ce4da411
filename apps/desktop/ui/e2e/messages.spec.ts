import { expect, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, positionsCsv, writeFile } from './data';
import { queueDialogAnswer, screenshotPath, testWithHost, type TestHost } from './host';

// Typed text survives a stray release, and every action ends in a message where the user acted.

const test = testWithHost;

/** Two snapshots of the user's holdings: one in January 2024, one today. */
async function twoSnapshots(host: TestHost): Promise<void> {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05' });
}

/** Presses inside `from`, drags to the window's top left corner (the backdrop) and releases there. */
async function dragOutToBackdrop(page: Page, from: Locator): Promise<void> {
  const box = (await from.boundingBox())!;
  await page.mouse.move(box.x + 5, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 5, box.y + box.height / 2, { steps: 4 });
  await page.mouse.move(10, 10, { steps: 8 });
  await page.mouse.up();
}

test('a press in a dialog field released over the backdrop keeps the dialog and what was typed', async ({ page, host }) => {
  await twoSnapshots(host);
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();

  await page.getByRole('button', { name: /^\+ (New sleeve|Create Your First Sleeve)$/ }).click();
  const name = page.getByPlaceholder('e.g., Core Market Exposure');
  await name.fill('Growth Engine');
  await dragOutToBackdrop(page, name);
  await expect(page.getByRole('heading', { name: 'Create Sleeve' })).toBeVisible();
  await expect(name).toHaveValue('Growth Engine');
  // a click on the backdrop itself still closes
  await page.mouse.click(10, 10);
  await expect(page.getByRole('heading', { name: 'Create Sleeve' })).toHaveCount(0);

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '+ New category' }).click();
  const category = page.getByPlaceholder('e.g., Infrastructure, AI Platforms');
  await category.fill('Tech Growth');
  await dragOutToBackdrop(page, category);
  await expect(category).toHaveValue('Tech Growth');
  await page.mouse.click(10, 10);
  await expect(category).toHaveCount(0);
});

test('an upload cancelled from First Steps and refused or unlisted manual flows each say so where the user acted', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await queueDialogAnswer(host, null);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.onboarding-checklist')).toContainText('No CSV files selected.');

  await twoSnapshots(host);
  await page.reload();
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const screen = page.locator('.performance-screen');
  const addFlow = async (date: string, amount: string) => {
    await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
    await page.locator('#flow-date').fill(date);
    await page.locator('#flow-amount').fill(amount);
    await page.locator('#flow-desc').fill('Top-up');
    await screen.getByRole('button', { name: 'Save' }).click();
  };
  await addFlow('2024-02-01', '1000');
  await expect(screen.locator('tr', { hasText: 'Top-up' })).toHaveCount(1);
  await expect(screen.locator('.action-message--ok')).toHaveText('✓ Flow saved for 2024-02-01.');

  // the same flow again is refused; the form stays with its content
  await addFlow('2024-02-01', '1000');
  await expect(screen.locator('.action-message--error .failure-notice__sentence')).toHaveText(
    '✗ Flow not saved: This flow is already recorded (same date, amount and description). Change one of them to record another.',
  );
  await expect(page.locator('#flow-amount')).toHaveValue('1000');
  await screen.getByRole('button', { name: 'Cancel' }).click();

  // stored, but after the newest snapshot: not in this range's list
  await addFlow('2099-01-01', '500');
  await expect(screen.locator('.action-message--ok')).toHaveText(
    "✓ Flow saved for 2099-01-01. It lies outside this range's snapshots, so it is not listed or counted here.",
  );
  await expect(screen.locator('tr', { hasText: 'Top-up' })).toHaveCount(1);
  await page.screenshot({ path: screenshotPath('messages-01-unlisted-flow'), fullPage: true });
});

test('Cancel closes an add-flow form opened on My Portfolio after a switch to Demo', async ({ page, host }) => {
  await twoSnapshots(host);
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  await page.getByRole('button', { name: 'Add Manual Flow' }).click();
  await page.getByRole('button', { name: 'My Portfolio' }).click();
  await page.getByRole('menuitem', { name: /Demo Portfolio/ }).click();
  await page.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByRole('heading', { name: 'Demo Portfolio is Read Only' })).toHaveCount(0);
  await expect(page.locator('#flow-date')).toHaveCount(0);
});
