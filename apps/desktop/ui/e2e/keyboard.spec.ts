import { expect, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, historyCsv, importPositions, positionsCsv, writeFile } from './data';
import { calledCommands, callsAnswered, queueDialogAnswer, screenshotPath, type TestHost, testWithFreshPrices } from './host';

const test = testWithFreshPrices;

const focusInside = (dialog: Locator) => dialog.evaluate((box) => box.contains(document.activeElement));

/**
 * Opens a dialog from the keyboard and checks that it is modal for it: the
 * focus is inside and named, goes round inside on Tab and Shift+Tab, and
 * Escape closes and gives the focus back to the opener.
 */
async function expectKeyboardModal(page: Page, opener: Locator, name: string, shot: string): Promise<void> {
  await opener.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name });
  await expect(dialog).toBeVisible();
  await expect(dialog).toHaveAttribute('aria-modal', 'true');
  await page.screenshot({ path: screenshotPath(`dialog-${shot}`) });
  expect(await focusInside(dialog)).toBe(true);
  for (const key of [...Array<string>(12).fill('Tab'), ...Array<string>(12).fill('Shift+Tab')]) {
    await page.keyboard.press(key);
    expect(await focusInside(dialog), `${name} after ${key}`).toBe(true);
  }
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(opener).toBeFocused();
}

async function importWithHistory(page: Page, host: TestHost): Promise<void> {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await page.getByText(/✓ Imported 2 transactions/).waitFor();
}

test('with the Confirm dialog open, Tab and Enter never act behind it, and Escape leaves the proposal as it was', async ({ page, host }) => {
  await importWithHistory(page, host);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  const card = page.locator('.proposal-card');
  await expect(card).toHaveCount(1);
  const confirm = card.getByRole('button', { name: 'Confirm' });
  await expectKeyboardModal(page, confirm, 'Confirm allocation decision', 'confirm-decision');

  // Tab to each control in turn and press Enter on the ones that act: only the dialog's own do.
  await confirm.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Confirm allocation decision' });
  const before = await calledCommands(host);
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Tab');
    const onCancelOrSave = await page.evaluate(() => /^(Cancel|Confirm decision)$/.test(document.activeElement?.textContent ?? ''));
    if (!onCancelOrSave) await page.keyboard.press('Enter');
  }
  expect(await calledCommands(host)).toEqual(before);
  await expect(card).toHaveCount(1);
  await dialog.getByRole('button', { name: 'Confirm decision' }).focus();
  await page.keyboard.press('Enter');
  await expect(dialog).toHaveCount(0);
  await expectKeyboardModal(page, page.getByRole('button', { name: /^Delete decision VTI → BND/ }), 'Delete allocation decision?', 'delete-decision');
  await expect(page.locator('.decision-ledger tbody tr')).toHaveCount(2);
  await page.locator('.inbox-tabs .tab', { hasText: 'Dismissed' }).click();
  await expect(page.getByText('No dismissed proposals.')).toBeVisible();
});

test('the demo refuses a confirmation inside the dialog, and its dialogs are modal for the keyboard', async ({ page, host }) => {
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  const card = page.locator('.proposal-card').first();
  await card.waitFor();
  await card.getByRole('button', { name: 'Confirm' }).click();
  const dialog = page.getByRole('dialog', { name: 'Confirm allocation decision' });
  await dialog.getByRole('button', { name: 'Confirm decision' }).click();
  await expect(dialog.getByRole('alert').locator('.failure-notice__sentence')).toHaveText(/^The demo portfolio cannot be changed\. Switch to My Portfolio/);
  await expect(dialog.getByRole('alert').locator('details.program-text code')).toHaveText('demo portfolio is read-only');
  await expect(dialog.getByRole('button', { name: 'Confirm decision' })).toBeFocused();
  // Said once, in the dialog: the inbox behind it shows no error line.
  await expect(page.getByText('demo portfolio is read-only')).toHaveCount(1);
  await page.screenshot({ path: screenshotPath('dialog-demo-refusal') });
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: 'Settings' }).click();
  await expectKeyboardModal(page, page.getByRole('button', { name: 'Select & Import CSVs' }), 'Demo Portfolio is Read Only', 'demo-read-only');
  await expectKeyboardModal(page, page.getByRole('button', { name: 'How to export from Fidelity' }), 'Export from Fidelity (CSV)', 'transaction-guide');
});

test('a keyboard alone opens the positions guide and closes it without marking the export done', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  const instructions = page.getByRole('button', { name: 'View instructions' });
  await expectKeyboardModal(page, instructions, 'Export positions from Fidelity', 'positions-guide');
  await instructions.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').getByRole('button', { name: 'Close', exact: true }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  expect(await calledCommands(host)).not.toContain('mark_export_done');
});

test('a keyboard alone expands a sleeve, moves a symbol into it, renames a category and sorts a table', async ({ page, host }) => {
  test.setTimeout(120_000);
  await importWithHistory(page, host);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();

  const create = page.getByRole('button', { name: '+ New sleeve' });
  await expectKeyboardModal(page, create, 'Create Sleeve', 'create-sleeve');
  await create.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.type('Growth');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog')).toHaveCount(0);

  const toggle = page.getByRole('button', { name: 'Growth', exact: true });
  await toggle.focus();
  if ((await toggle.getAttribute('aria-expanded')) === 'true') await page.keyboard.press('Enter');
  await expect(toggle).toHaveAttribute('aria-expanded', 'false');
  await page.keyboard.press('Enter');
  await expect(toggle).toHaveAttribute('aria-expanded', 'true');
  await expect(page.getByText('Drag symbols here to add them to this sleeve')).toBeVisible();
  await expectKeyboardModal(page, page.getByRole('button', { name: 'Growth, edit name' }), 'Edit Sleeve', 'edit-sleeve');

  // Space picks the chip up where it lies; each ArrowUp carries it one zone up, and is heard, until it is
  // over the new sleeve; Space drops it.
  const chip = page.locator('.capital-drop-zone .symbol-chip__handle', { hasText: 'VTI' });
  const said = page.locator('[id^="DndLiveRegion"]');
  await chip.focus();
  await page.keyboard.press('Space');
  let heard = 'VTI is over Unsleeved Capital.';
  await expect(said).toHaveText(heard);
  for (let zones = 0; heard !== 'VTI is over sleeve Growth.' && zones < 6; zones++) {
    await page.keyboard.press('ArrowUp');
    await expect(said).not.toHaveText(heard);
    heard = (await said.textContent()) ?? '';
  }
  expect(heard).toBe('VTI is over sleeve Growth.');
  await page.keyboard.press('Space');
  await expect(page.getByText('✓ Added VTI to Growth')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Remove VTI from Growth' }).first()).toBeVisible();

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  const newCategory = page.getByRole('button', { name: '+ New category' });
  await expectKeyboardModal(page, newCategory, 'New category', 'new-category');
  await newCategory.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.type('Equity');
  await page.keyboard.press('Enter');
  const equity = page.getByRole('button', { name: 'Equity', exact: true });
  await equity.focus();
  await page.keyboard.press('Enter');
  await expect(equity).toHaveAttribute('aria-expanded', 'true');
  const rename = page.getByRole('button', { name: 'Rename Equity' });
  await rename.focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  await expect(rename).toBeFocused();
  await page.keyboard.press('Enter');
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type('Stocks');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Stocks', exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  const valueHeader = page.locator('.yields-table th', { hasText: 'Value' });
  await expect(valueHeader).toHaveAttribute('aria-sort', /.+/);
  const sortBefore = await valueHeader.getAttribute('aria-sort');
  await valueHeader.getByRole('button').focus();
  await page.keyboard.press('Enter');
  await expect(valueHeader).not.toHaveAttribute('aria-sort', sortBefore ?? '');
  await page.screenshot({ path: screenshotPath('keyboard-sorted-yields'), fullPage: true });
});

test('the portfolio switcher is a menu for the arrow keys, and the leading-sleeve card waits while the focus is in it', async ({ page, host }) => {
  await page.clock.install();
  await page.goto(host.url);
  const switcher = page.getByRole('button', { name: 'Demo Portfolio' });
  const demo = page.getByRole('menuitem', { name: /Demo Portfolio/ });
  const mine = page.getByRole('menuitem', { name: /My Portfolio/ });
  await switcher.focus();
  for (const [key, focused] of [
    ['ArrowDown', demo],
    ['ArrowDown', mine],
    ['ArrowDown', demo],
    ['ArrowUp', mine],
    ['Home', demo],
    ['End', mine],
  ] as const) {
    await page.keyboard.press(key);
    await expect(focused, key).toBeFocused();
  }
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toHaveCount(0);
  await expect(switcher).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(mine).toBeFocused();
  await page.keyboard.press('Enter');
  const mineShown = page.getByRole('button', { name: 'My Portfolio' });
  await expect(mineShown).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await expect(switcher).toBeFocused();

  // Four seconds a sleeve, unless the focus is in the card or its pause control is pressed.
  const name = page.locator('.change-sleeve-name');
  await expect(page.locator('.rotation-dot').nth(1)).toBeVisible();
  const rotates = async (wanted: boolean) => {
    const before = await name.textContent();
    await page.clock.runFor(9_000);
    if (wanted) await expect(name).not.toHaveText(before ?? '');
    else await expect(name).toHaveText(before ?? '');
  };
  await rotates(true);
  await page.locator('.rotation-dot').first().focus();
  await rotates(false);
  const pause = page.getByRole('button', { name: 'Pause rotation' });
  await pause.focus();
  await page.keyboard.press('Enter');
  await expect(pause).toHaveAttribute('aria-pressed', 'true');
  await page.getByPlaceholder(/Search/).first().focus();
  await rotates(false);
  await pause.focus();
  await page.keyboard.press('Enter');
  await expect(pause).toHaveAttribute('aria-pressed', 'false');
  await page.getByPlaceholder(/Search/).first().focus();
  await rotates(true);
});

test('Settings and First Steps keep the focus where the user acted, say import outcomes in live regions, and Enter saves a label', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await queueDialogAnswer(host, [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)]);
  await page.getByRole('button', { name: 'Settings' }).click();
  const outcome = (text: RegExp) => page.locator('[role="status"]', { hasText: text });
  for (const [button, file, text, done] of [
    ['Select & Import CSVs', null, /✓ Imported 2 symbols/, null],
    ['Select & Import Transaction CSVs', 'History_for_Account_Z12345678.csv', /✓ Imported 2 transactions/, null],
    ['Export Backup...', '', /./, 'backup'],
  ] as const) {
    if (file) await queueDialogAnswer(host, [writeFile(host, file, historyCsv())]);
    if (done) await queueDialogAnswer(host, host.dataDir);
    const control = page.getByRole('button', { name: button });
    await control.focus();
    await page.keyboard.press('Enter');
    await callsAnswered(page);
    if (!done) await expect(outcome(text)).toBeVisible();
    await expect(control, button).toBeFocused();
  }

  const label = page.getByLabel('Label for Z12345678');
  await label.fill('Joint Brokerage');
  await page.keyboard.press('Enter');
  const clear = page.locator('.account-labels').getByRole('button', { name: 'Clear' });
  await expect(clear).toBeVisible();
  await expect(label).toBeFocused();
  await clear.focus();
  await page.keyboard.press('Enter');
  await expect(clear).toHaveCount(0);
  await expect(label).toBeFocused();

  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  await page.getByRole('button', { name: 'Continue setup' }).focus();
  await page.keyboard.press('Enter');
  await expect(page.locator('nav.tabs .tab.active')).toHaveText('Structure');
  await expect(page.locator('nav.tabs .tab.active')).toBeFocused();
});

test('each outcome is heard, and the focus goes on where the work does, never to the page or another item', async ({ page, host }) => {
  test.setTimeout(120_000);
  const heard = page.locator('[data-announcer]');
  const bar = page.locator('.action-message-region');
  const press = async (control: Locator) => {
    await control.focus();
    await page.keyboard.press('Enter');
  };
  await page.goto(host.url);
  await chooseMyPortfolio(page);

  // First Steps: the step marked done gives way to the next step's button; the upload's outcome is heard
  // though the checklist that started it is gone.
  await press(page.getByRole('button', { name: 'Mark as done' }));
  await expect(page.getByRole('button', { name: 'Upload CSVs' })).toBeFocused();
  await expect(heard).toHaveText(/^Step 1 done: positions exported/);
  await queueDialogAnswer(host, [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)]);
  await press(page.getByRole('button', { name: 'Upload CSVs' }));
  await expect(heard).toHaveText('Positions imported: 2 symbols, 3 holdings.');
  await expect(page.locator('.onboarding-banner')).toBeVisible();
  expect(await page.evaluate(() => document.activeElement !== document.body)).toBe(true);

  // Structure: a new sleeve is heard on the bar, a live region from the start.
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await expect(bar).toHaveAttribute('role', 'status');
  await press(page.getByRole('button', { name: '+ New sleeve' }));
  await page.keyboard.type('Growth');
  await page.keyboard.press('Enter');
  await expect(bar).toHaveText(/^✓ Created sleeve 'Growth'/);

  // The sleeve's only symbol removed by its ✕: the focus goes to the sleeve's own toggle.
  const [growth] = (await call(host, 'get_sleeves', { source: 'Portfolio' })).filter((s) => s.name === 'Growth');
  await call(host, 'add_symbol_to_sleeve', { sleeveId: growth!.sleeveId, symbol: 'BND', source: 'Portfolio' });
  await page.reload();
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const toggle = page.getByRole('button', { name: 'Growth', exact: true });
  if ((await toggle.getAttribute('aria-expanded')) !== 'true') await press(toggle);
  await press(page.locator('button.row-delete[aria-label="Remove BND from Growth"]'));
  await expect(page.getByRole('button', { name: 'Remove BND from Growth' })).toHaveCount(0);
  await expect(toggle).toBeFocused();
  await expect(bar).toHaveText('✓ Removed BND from Growth');

  // A category made by Enter in its prompt is heard.
  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await press(page.getByRole('button', { name: '+ New category' }));
  await page.keyboard.type('Equity');
  await page.keyboard.press('Enter');
  await expect(bar).toHaveText(/^Created category 'Equity'/);

  // Finish Setup goes with the setup: the notice that says so takes the focus, its words read with it.
  await press(page.getByRole('button', { name: 'Finish Setup' }));
  const viewSleeves = page.getByRole('button', { name: 'View Sleeves' });
  await expect(viewSleeves).toBeFocused();
  await expect(viewSleeves).toHaveAccessibleDescription('Setup complete. Your portfolio now has structure.');
  await page.getByRole('button', { name: 'Dismiss' }).click();

  // A Yields edit is heard, and the field the user went on to keeps the focus though the rows move.
  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  const peField = page.getByLabel('BND price-to-earnings ratio');
  const yieldField = page.getByLabel('BND 12-month yield (%)');
  await peField.fill('12');
  await page.keyboard.press('Tab');
  await expect(heard).toHaveText('Saved BND price-to-earnings ratio: 12.00.');
  await expect(yieldField).toBeFocused();
  const firstRow = page.locator('.yields-table tbody tr').first();
  await expect(firstRow).not.toContainText('BND');
  await yieldField.fill('4.5');
  await page.keyboard.press('Shift+Tab');
  await expect(heard).toHaveText('Saved BND 12-month yield (%): 4.50.');
  // the highest yield now leads the table: the row moved, the focus with it
  await expect(firstRow).toContainText('BND');
  await expect(peField).toBeFocused();

  // Reset All Categories, once confirmed, is heard where it was asked.
  await call(host, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Equity', source: 'Portfolio' });
  await page.getByRole('button', { name: 'Settings' }).click();
  const reset = page.getByRole('button', { name: 'Reset All Categories' });
  await press(reset);
  await page.getByRole('dialog', { name: 'Reset all categories?' }).getByRole('button', { name: 'Reset All Categories' }).click();
  await expect(page.locator('[role="status"]', { hasText: /^(Reset the categories of \d+ symbols?:|No symbol had a category)/ })).toBeVisible();
  await expect(reset).toBeFocused();
});
