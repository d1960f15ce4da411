import { expect, type Locator, type Page } from '@playwright/test';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { call, chooseMyPortfolio, historyCsv, historyHeader, importPositions, positionsCsv, writeFile } from './data';
import { calledCommands, callsAnswered, queueDialogAnswer, screenshotPath, testWithFreshPrices, testWithHost } from './host';

// After each action the focus is where the user's work goes on, a refusal is
// told where the user acted, each message says its real cause in the user's
// words, and what cannot be undone on screen asks first.

const usDate = (daysAgo: number) => {
  const d = new Date();
  d.setDate(d.getDate() - daysAgo);
  return `${String(d.getMonth() + 1).padStart(2, '0')}/${String(d.getDate()).padStart(2, '0')}/${d.getFullYear()}`;
};

/** Four sales, each redeployed three days later: four proposals. */
function fourRedeployments(): string {
  const row = (days: number, action: string, symbol: string, price: number, quantity: number, amount: number) =>
    `${usDate(days)},${action},${symbol},${symbol} FUND,Cash,${price},${quantity},,,,${amount},,${usDate(days)}`;
  return [
    historyHeader,
    row(280, 'YOU SOLD VANGUARD TOTAL STOCK MKT', 'VTI', 180, -10, 1800),
    row(277, 'YOU BOUGHT VANGUARD TOTAL BOND MKT', 'BND', 72, 24, -1728),
    row(200, 'YOU SOLD VANGUARD TOTAL BOND MKT', 'BND', 74, -30, 2220),
    row(197, 'YOU BOUGHT VANGUARD TOTAL STOCK MKT', 'VTI', 190, 11, -2090),
    row(120, 'YOU SOLD VANGUARD TOTAL STOCK MKT', 'VTI', 200, -10, 2000),
    row(117, 'YOU BOUGHT VANGUARD TOTAL BOND MKT', 'BND', 76, 25, -1900),
    row(40, 'YOU SOLD VANGUARD TOTAL BOND MKT', 'BND', 75, -20, 1500),
    row(37, 'YOU BOUGHT VANGUARD TOTAL STOCK MKT', 'VTI', 240, 6, -1440),
  ].join('\n');
}

const focusIsInside = (box: Locator) => box.evaluate((el) => el.contains(document.activeElement));
const focusIsOnBody = (page: Page) => page.evaluate(() => document.activeElement === document.body);

async function importHistory(page: Page, host: Parameters<typeof writeFile>[0], text: string): Promise<void> {
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', text)]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expect(page.getByText(/^✓ Imported \d+ transactions/)).toBeVisible();
}

testWithFreshPrices('the demo refuses in the dialog that asked, resets a refused edit, and keeps its hovered Delete legible', async ({ page, host }) => {
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  const row = page.locator('.decision-ledger tbody tr').first();
  await row.getByRole('button', { name: /Delete/ }).focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Delete allocation decision?' });
  const remove = dialog.getByRole('button', { name: 'Delete' });
  await remove.hover();
  await expect(remove).toHaveCSS('color', 'rgb(255, 255, 255)');
  // the hovered Delete keeps its red, once its colour change has run
  await expect(remove).toHaveCSS('background-color', 'rgb(153, 27, 27)');
  await remove.click();
  await expect(dialog.getByRole('alert').locator('.failure-notice__sentence')).toHaveText(/^The demo portfolio cannot be changed\. Switch to My Portfolio/);
  expect(await focusIsInside(dialog)).toBe(true);
  await page.screenshot({ path: screenshotPath('acted-demo-delete-refused') });
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(row.getByRole('button', { name: /Delete/ })).toBeFocused();

  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  const pe = page.getByRole('spinbutton').first();
  await expect(pe).toHaveAccessibleName(/^\S+ price-to-earnings ratio$/);
  const stored = await pe.inputValue();
  await pe.fill('42.5');
  await page.keyboard.press('Tab');
  const readOnly = page.getByRole('dialog', { name: 'Demo Portfolio is Read Only' });
  await expect(readOnly).toBeVisible();
  await readOnly.getByRole('button', { name: 'Close' }).click();
  await expect(pe).toHaveValue(stored);
});

testWithFreshPrices('the demo refuses Dismiss all before its question, whatever the day it was built', async ({ page, host }) => {
  // The demo's trades are dated from its build: a scan reaching back a century
  // finds its proposals on any later day.
  await page.route('**/ipc/propose_allocation_decisions', async (route) => {
    const args = route.request().postDataJSON() as Record<string, unknown>;
    await route.continue({ postData: JSON.stringify({ ...args, lookbackDays: 36_500 }) });
  });
  const asked: string[] = [];
  page.on('dialog', (question) => {
    asked.push(question.message());
    void question.dismiss();
  });
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  await expect(page.locator('.proposal-card').first()).toBeVisible();
  await page.getByRole('button', { name: 'Dismiss all' }).click();
  await expect(page.getByRole('dialog', { name: 'Demo Portfolio is Read Only' })).toBeVisible();
  await callsAnswered(page);
  expect(asked).toEqual([]);
  expect(await calledCommands(host)).not.toContain('dismiss_proposal');
});

testWithHost('no price service: one line in place of "Prices updated", the symbols behind it, the focus kept on Refresh now', async ({ page, host }) => {
  // A confirmed decision of the user's own: the demo's prices are its own and never fetched.
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z1.csv', historyCsv())] });
  const [proposal] = await call(host, 'propose_allocation_decisions', { source: 'Portfolio' });
  await call(host, 'confirm_allocation_decision', {
    input: {
      account_id: proposal!.account_id,
      destination_type: proposal!.destination_type,
      legs: proposal!.legs.map((l) => ({ transaction_id: l.transaction_id, role: l.action_type === 'SELL' ? 'source' : 'destination', amount_attributed: l.amount_attributed })),
    },
    source: 'Portfolio',
  });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  // the visit's own refresh lists no refusals: one line
  const outage = page.getByText('Prices could not be updated: no connection to the price service');
  await expect(outage).toBeVisible({ timeout: 30_000 });
  await expect(page.getByText(/^Prices updated:/)).toHaveCount(0);
  await expect(page.getByText(/Some prices failed/)).toHaveCount(0);
  await outage.click();
  const symbols = page.locator('.decision-price-outage .failure-notice');
  await expect(symbols.locator('.failure-notice__sentence')).toHaveText(/^[A-Z*, ]+: The price service could not be reached\. Check the internet connection/);
  await symbols.locator('summary').click();
  await expect(symbols.locator('code')).toHaveText(/^Yahoo Finance request failed: /);
  await page.screenshot({ path: screenshotPath('acted-prices-offline'), fullPage: true });

  // Its hint stays inside the smallest window, on hover and on focus alike.
  await page.setViewportSize({ width: 1024, height: 700 });
  const refresh = page.getByRole('button', { name: 'Refresh now' });
  await expect(refresh).toHaveAccessibleDescription(/^Force a price fetch now/);
  const hint = page.getByRole('tooltip');
  for (const show of [() => refresh.hover(), () => refresh.focus()]) {
    await page.mouse.move(0, 0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await expect(hint).toBeHidden();
    await show();
    await expect(hint).toBeVisible();
    const box = await hint.boundingBox();
    expect(box!.x).toBeGreaterThanOrEqual(0);
    expect(box!.x + box!.width).toBeLessThanOrEqual(1024);
  }
  await page.screenshot({ path: screenshotPath('acted-refresh-hint') });
  await refresh.focus();
  await page.keyboard.press('Enter');
  await callsAnswered(page);
  await expect(page.getByText('Updating prices…')).toHaveCount(0);
  await expect(refresh).toBeFocused();
  await expect(outage).toBeVisible();
});

testWithFreshPrices('Confirm moves the focus to the confirmed decisions, Dismiss and Restore to the next card or row, Dismiss all to what the inbox says', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await importHistory(page, host, fourRedeployments());
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  const cards = page.locator('.proposal-card');
  await expect(cards).toHaveCount(4);

  // A confirmation moves on to the confirmed decisions: the focus is on their sub-tab, which counts them.
  await cards.first().getByRole('button', { name: 'Confirm' }).focus();
  await page.keyboard.press('Enter');
  const confirmDialog = page.getByRole('dialog', { name: 'Confirm allocation decision' });
  await confirmDialog.getByRole('button', { name: 'Confirm decision' }).click();
  await expect(confirmDialog).toHaveCount(0);
  const shownSubTab = page.locator('.inbox-tabs .tab.active');
  await expect(shownSubTab).toHaveText('Decisions(1)');
  await expect(shownSubTab).toBeFocused();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  await expect(cards).toHaveCount(3);

  // A card from the middle, then the first: each time the next card's Dismiss takes the focus.
  for (const [at, left] of [
    [1, 2],
    [0, 1],
  ] as const) {
    const next = await cards.nth(at + 1).textContent();
    await cards.nth(at).getByRole('button', { name: 'Dismiss' }).focus();
    await page.keyboard.press('Enter');
    await expect(cards).toHaveCount(left);
    await expect(cards.nth(at)).toHaveText(next ?? '');
    await expect(cards.nth(at).getByRole('button', { name: 'Dismiss' })).toBeFocused();
  }

  page.once('dialog', (question) => void question.accept());
  await page.getByRole('button', { name: 'Dismiss all' }).click();
  await expect(cards).toHaveCount(0);
  await expect(page.getByText(/^No proposals yet\./)).toBeFocused();

  await page.getByRole('button', { name: /^Dismissed/ }).click();
  const dismissed = page.locator('.dismissed-row');
  const restores = dismissed.getByRole('button', { name: 'Restore' });
  await expect(restores).toHaveCount(3);
  const third = await dismissed.nth(2).textContent();
  await restores.nth(1).click();
  await expect(restores).toHaveCount(2);
  await expect(dismissed.nth(1)).toHaveText(third ?? '');
  await expect(restores.nth(1)).toBeFocused();
  await restores.first().click();
  await expect(restores).toHaveCount(1);
  await expect(restores.first()).toBeFocused();
  await restores.first().click();
  await expect(page.getByText('No dismissed proposals.')).toBeFocused();
});

testWithFreshPrices('a sleeve is deleted only after its question, and the focus goes on to the next sleeve', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_sleeve', { sleeveId: 'core', name: 'Core', role: null, notesMarkdown: null });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const sleeves = page.locator('tr.sleeve-group-start');
  const deleteCore = page.getByRole('button', { name: 'Delete sleeve Core', exact: true });
  await expect(deleteCore).toBeVisible();
  const count = await sleeves.count();
  const names = await sleeves.locator('button.row-delete').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')));
  const place = names.indexOf('Delete sleeve Core');
  expect(place, 'Core has a sleeve after it').toBeLessThan(count - 1);

  await deleteCore.click();
  const question = page.getByRole('dialog', { name: 'Delete sleeve?' });
  await expect(question).toContainText('Core');
  await page.screenshot({ path: screenshotPath('acted-delete-sleeve-question') });
  await page.keyboard.press('Escape');
  await expect(question).toHaveCount(0);
  await expect(sleeves).toHaveCount(count);
  await expect(deleteCore).toBeFocused();

  await page.keyboard.press('Enter');
  await question.getByRole('button', { name: 'Delete' }).click();
  await expect(sleeves).toHaveCount(count - 1);
  await expect(page.getByRole('button', { name: names[place + 1]!, exact: true })).toBeFocused();
});

testWithFreshPrices('restore checks the file, then asks and names the safety copy; a cancelled choice is neutral; a file that is no database says why', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await expect(page.getByText('✓ Imported 2 symbols, 3 holdings')).toBeVisible();
  const restore = page.getByRole('button', { name: 'Restore from Backup' });

  await queueDialogAnswer(host, null);
  await restore.click();
  const cancelled = page.getByText('No file selected.');
  await expect(cancelled).toBeVisible();
  expect(await cancelled.evaluate((el) => getComputedStyle(el).color), 'a cancelled choice is no success').not.toBe('rgb(34, 134, 58)');

  // a file that is no database at all is refused before any question
  await queueDialogAnswer(host, writeFile(host, 'notes.db', 'these are notes, not a database\n'));
  await restore.click();
  await expect(page.getByText(/^Restore failed: This file is not a backup of your portfolio\./)).toBeVisible();
  const question = page.getByRole('dialog', { name: 'Restore this backup?' });
  await expect(question).toHaveCount(0);

  // one that only starts as a database is read whole by the same check, and refused before any question
  const notADatabase = writeFile(host, 'damaged.db', `SQLite format 3\u0000${'x'.repeat(200)}`);
  await queueDialogAnswer(host, notADatabase);
  await restore.click();
  await expect(page.getByText(/^Restore failed: \S/)).toBeVisible();
  await expect(question).toHaveCount(0);

  // a sound backup is asked about
  const saved = await call(host, 'backup_database', { backupPath: mkdtempSync(join(host.dataDir, 'backups-')) });
  const backup = saved.replace(/^Database backed up to: /, '');
  await queueDialogAnswer(host, backup);
  await restore.click();
  await expect(question).toContainText(backup);
  await expect(question).toContainText('safety copy named zarn_pre_restore_');
  await page.screenshot({ path: screenshotPath('acted-restore-question') });
  await page.keyboard.press('Escape');
  await expect(question).toHaveCount(0);
  await expect(restore).toBeFocused();

  // one that changes after the question is judged again by the restore itself
  await queueDialogAnswer(host, backup);
  await restore.click();
  await expect(question).toContainText(backup);
  writeFileSync(backup, `SQLite format 3\u0000${'x'.repeat(200)}`);
  await question.getByRole('button', { name: 'Restore' }).click();
  await expect(page.getByText(/^Restore failed: \S/)).toBeVisible();
  await expect(restore).toBeFocused();
  await page.screenshot({ path: screenshotPath('acted-restore-failed'), fullPage: true });

  // singular counts
  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  await expect(page.locator('.portfolio-holding-item', { hasText: 'BND' }).locator('.account-count')).toHaveText('1 account');
});

testWithFreshPrices('a keyboard drop keeps the focus on the moved chip, its "✕" on the row that follows, a rename on the new name', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_sleeve', { sleeveId: 'growth', name: 'Growth', role: null, notesMarkdown: null });
  await call(host, 'create_category', { name: 'Equity' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();

  const said = page.locator('[id^="DndLiveRegion"]');
  await page.locator('.capital-drop-zone .symbol-chip__handle', { hasText: 'VTI' }).focus();
  await page.keyboard.press('Space');
  let heard = 'VTI is over Unsleeved Capital.';
  await expect(said).toHaveText(heard);
  for (let zones = 0; heard !== 'VTI is over sleeve Growth.' && zones < 8; zones++) {
    await page.keyboard.press('ArrowUp');
    await expect(said).not.toHaveText(heard);
    heard = (await said.textContent()) ?? '';
  }
  await page.keyboard.press('Space');
  await expect(page.getByText('✓ Added VTI to Growth')).toBeVisible();
  await expect.poll(() => page.evaluate(() => document.activeElement?.closest('[data-symbol-chip]')?.textContent ?? '')).toMatch(/^VTI/);

  const removeVti = page.getByRole('button', { name: 'Remove VTI from Growth' });
  await removeVti.first().focus();
  await page.keyboard.press('Enter');
  await expect(removeVti).toHaveCount(0);
  await expect.poll(() => focusIsOnBody(page)).toBe(false);

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  const equity = page.getByRole('button', { name: 'Equity', exact: true });
  await equity.focus();
  await page.keyboard.press('Enter');
  await expect(equity).toHaveAttribute('aria-expanded', 'true');
  await page.getByRole('button', { name: 'Rename Equity' }).focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type('Stocks');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Stocks', exact: true })).toBeFocused();
});

testWithFreshPrices('saving and deleting a flow, Escape in the scrubber and the cash-like picker leave the focus on what reports the result', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const screen = page.locator('.performance-screen');

  // The form opens on its first field, and Enter in any field saves.
  await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
  await expect(page.locator('#flow-date')).toBeFocused();
  await page.locator('#flow-date').fill('2024-02-01');
  await page.locator('#flow-amount').fill('1000');
  await page.keyboard.press('Enter');
  const row = screen.locator('.perf-flows tbody tr', { hasText: '2024-02-01' });
  await expect(row).toHaveCount(1);
  await expect.poll(() => focusIsOnBody(page)).toBe(false);
  await row.getByRole('button', { name: /^Delete flow/ }).focus();
  await page.keyboard.press('Enter');
  await expect(row).toHaveCount(0);
  await expect.poll(() => focusIsOnBody(page)).toBe(false);

  const dietz = screen.locator('.perf-scrub-toggle');
  await dietz.focus();
  await page.keyboard.press('Enter');
  await page.getByLabel('Hypothetical return percentage').focus();
  await page.keyboard.press('Escape');
  await expect(page.getByLabel('Hypothetical return percentage')).toHaveCount(0);
  await expect(dietz).toBeFocused();

  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  const add = page.getByRole('button', { name: '+ Add Asset' });
  await add.click();
  await page.getByPlaceholder('Search symbols...').fill('VTI');
  await page.getByPlaceholder('Search symbols...').press('Enter');
  const remove = page.getByRole('button', { name: 'Remove VTI from cash-like' });
  await expect(remove).toBeVisible();
  await expect(add).toBeFocused();
  await remove.focus();
  await page.keyboard.press('Enter');
  await expect(remove).toHaveCount(0);
  await expect.poll(() => focusIsOnBody(page)).toBe(false);
});

testWithFreshPrices('Settings names the columns of the lookup and yields files, and a template filled in reads back', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  // one row for VTI under each template's own header: a column the reader does not know by that name fails the import
  const vti: Record<string, string> = {
    Symbol: 'VTI',
    Description: 'Vanguard Total Stock Market ETF',
    Category: 'Equity',
    number_of_shares: '14',
    'PE(TTM)': '21.5',
    'Yield (TTM)': '1.4%',
    current_price: '250',
    '30-day SEC yield': '1.3%',
    '12-month yield': '1.4%',
  };
  for (const [template, button, done] of [
    ['yields_template.csv', 'Select & Import Yields CSV', /^✓ Updated \d+ symbols/],
    ['symbols_with_categories.csv', 'Enrich with Lookup CSV', /^Updated 1 categories/],
  ] as const) {
    const saved = page.waitForEvent('download');
    await page.getByRole('button', { name: `Save a template (${template})` }).click();
    const header = readFileSync((await (await saved).path())!, 'utf8').trim();
    const path = writeFile(host, template, `${header}\n${header.split(',').map((column) => vti[column] ?? '').join(',')}\n`);
    await queueDialogAnswer(host, path);
    await page.getByRole('button', { name: button }).click();
    await expect(page.getByText(done)).toBeVisible();
  }
  await expect(page.locator('.file-needs').first()).toContainText('30-day SEC yield');
});
