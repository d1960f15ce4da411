import { expect, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, positionsHeader, writeFile } from './data';
import { sleeveChartSeries, sleeveRowSeries } from '../src/app/sleeveSeries';
import { calledCommands, callsAnswered, queueDialogAnswer, screenshotPath, testWithHost as test } from './host';
import { askedAndAnswered } from './loading';
import { chartDrawn } from './pixels';

// Tall enough that no drag ends near the window's edge, where the page scrolls under the pointer.
test.use({ viewport: { width: 1280, height: 1800 } });

const positionsCsv = [
  positionsHeader,
  'Rollover IRA,VTI,Vanguard Total Stock Market ETF,10,$250.00,"$2,500.00",+$500.00,+25.00%,"$2,000.00"',
  'Brokerage,BND,Vanguard Total Bond Market ETF,20,$72.50,"$1,450.00",-$50.00,-3.33%,"$1,500.00"',
  'Brokerage,QQQM,Invesco NASDAQ 100 ETF,5,$200.00,"$1,000.00",+$100.00,+11.11%,$900.00',
].join('\n');

/** A pointer drag that moves well past the 8-pixel start distance before it lands. */
async function drag(page: Page, from: Locator, to: Locator): Promise<void> {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  if (!a || !b) throw new Error('drag ends not on screen');
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 20, a.y + a.height / 2 + 20, { steps: 5 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 15 });
  await page.mouse.up();
}

test('a holding dragged into a new sleeve and into a category shows on both screens', async ({ page, host }) => {
  const csv = writeFile(host, 'Portfolio_Positions.csv', positionsCsv);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await queueDialogAnswer(host, [csv]);
  await page.getByRole('button', { name: 'Upload CSVs' }).click();
  await expect(page.locator('.portfolio-holding-item')).toHaveCount(3);

  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await page.getByRole('button', { name: /^\+ (New sleeve|Create Your First Sleeve)$/ }).click();
  await page.getByPlaceholder('e.g., Core Market Exposure').fill('Growth Engine');
  await page.getByPlaceholder('e.g., Foundational broad equity exposure').fill('Long-run equity');
  await page.getByRole('button', { name: 'Create Sleeve' }).click();
  const row = page.locator('tr.sleeve-group-start', { hasText: 'Growth Engine' });
  await expect(row).toBeVisible();
  await expect(row).toContainText('Long-run equity');

  const unsleeved = page.locator('.capital-drop-zone', { hasText: 'Unsleeved Capital' });
  await drag(page, unsleeved.locator('[data-symbol-chip]', { hasText: 'VTI' }), row);
  await expect(page.locator('.action-message')).toHaveText('✓ Added VTI to Growth Engine');
  await expect(row).toContainText('$2,500');
  await expect(page.locator('tr.sleeve-holding-row', { hasText: 'VTI' })).toBeVisible();
  await expect(unsleeved.locator('[data-symbol-chip]', { hasText: 'VTI' })).toHaveCount(0);
  await page.screenshot({ path: screenshotPath('structure-01-sleeve'), fullPage: true });

  // Editing from the expanded sleeve: the name's edit cue opens the dialog.
  await row.locator('.sleeve-name').click();
  await expect(page.getByRole('heading', { name: 'Edit Sleeve' })).toBeVisible();
  await page.locator('input[name="sleeveName"]').fill('Growth Core');
  await page.getByRole('button', { name: 'Save' }).click();
  const renamed = page.locator('tr.sleeve-group-start', { hasText: 'Growth Core' });
  await expect(renamed).toBeVisible();

  // A name of blanks passes the form and is refused by the command, a taken name
  // likewise: the refusal is said in the dialog that asked, what was typed stays.
  await page.getByRole('button', { name: '+ New sleeve' }).click();
  const dialog = page.getByRole('dialog', { name: 'Create Sleeve' });
  const nameField = dialog.getByPlaceholder('e.g., Core Market Exposure');
  for (const [typed, said] of [
    ['   ', '✗ Sleeve names cannot be empty. Type a name, then try again.'],
    [' Growth Core ', "✗ A sleeve named 'Growth Core' already exists. Choose another name."],
  ] as const) {
    await nameField.fill(typed);
    await dialog.getByRole('button', { name: 'Create Sleeve' }).click();
    await expect(dialog.locator('[role="alert"] .failure-notice__sentence')).toHaveText(said);
    await expect(nameField).toHaveValue(typed);
  }
  await expect(page.locator('.action-message .failure-notice')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  // Opened again, the dialog starts without the old refusal.
  await page.getByRole('button', { name: '+ New sleeve' }).click();
  await expect(dialog.locator('.failure-notice')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  // Back out of the sleeve through the unsleeved zone, then in again.
  await drag(page, page.locator('tr.sleeve-holding-row .symbol-chip__symbol', { hasText: 'VTI' }), unsleeved);
  await expect(page.locator('.action-message')).toHaveText('✓ Unsleeved VTI');
  await expect(unsleeved.locator('[data-symbol-chip]', { hasText: 'VTI' })).toBeVisible();
  await drag(page, unsleeved.locator('[data-symbol-chip]', { hasText: 'VTI' }), renamed);
  await expect(page.locator('.action-message')).toHaveText('✓ Added VTI to Growth Core');

  // A press and release without moving changes nothing.
  await unsleeved.locator('[data-symbol-chip]', { hasText: 'BND' }).click();
  await expect(unsleeved.locator('[data-symbol-chip]', { hasText: 'BND' })).toBeVisible();

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '+ New category' }).click();
  await page.getByPlaceholder('e.g., Infrastructure, AI Platforms').fill('Tech Growth');
  await page.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(page.locator('.action-message')).toHaveText("Created category 'Tech Growth'. Drag symbols here to populate it.");
  const category = page.locator('tr.category-group-start', { hasText: 'Tech Growth' });
  const uncategorized = page.locator('.capital-drop-zone', { hasText: 'Uncategorized Capital' });
  await drag(page, page.locator('[data-symbol-chip]', { hasText: 'QQQM' }).first(), category);
  await expect(page.locator('.action-message')).toHaveText('✓ Moved QQQM to Tech Growth');
  await expect(category).toContainText('$1,000');
  await expect(page.locator('.type-zone', { hasText: 'Unclassified' }).locator('[data-symbol-chip]', { hasText: 'QQQM' })).toBeVisible();
  await expect(uncategorized.locator('[data-symbol-chip]', { hasText: 'QQQM' })).toHaveCount(0);
  await page.screenshot({ path: screenshotPath('structure-02-classification'), fullPage: true });

  await page.getByRole('button', { name: 'Categories', exact: true }).click();
  await expect(page.locator('.category-breakdown-card', { hasText: 'Tech Growth' })).toContainText('$1,000');
  await expect(page.locator('.category-breakdown-card', { hasText: 'Tech Growth' })).toContainText('1 symbol');
  const inMarket = page.locator('section', { hasText: 'In Market Holdings' });
  // the positions file carries no categories, so nothing is ballast
  await expect(inMarket.locator('tbody tr')).toHaveCount(3);
  await expect(inMarket.locator('tbody tr').first()).toContainText('VTI');
  await expect(page.getByRole('heading', { name: 'Ballast Holdings (0 symbols)' })).toBeVisible();
  await page.screenshot({ path: screenshotPath('structure-03-categories'), fullPage: true });
});

test('the demo portfolio shows its sleeves, their flow and classification, and refuses a drop', async ({ page, host }) => {
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const rows = page.locator('tr.sleeve-group-start');
  await expect(rows.first()).toBeVisible();
  // the demo opens its first sleeve
  await expect(rows.first().locator('td').first()).toHaveText('▼');
  await expect(page.locator('.sleeve-chart-box').first()).toBeVisible();
  await chartDrawn(page.locator('.sleeve-chart-box canvas').first());
  await page.screenshot({ path: screenshotPath('structure-demo-sleeves'), fullPage: true });

  await page.getByRole('button', { name: 'Return' }).click();
  await expect(page.getByText('Chart Y-axis: % — value vs. cost basis')).toBeVisible();

  const chip = page.locator('.capital-drop-zone [data-symbol-chip]').first();
  if ((await chip.count()) > 0) {
    await drag(page, chip, rows.first());
    await expect(page.getByRole('heading', { name: 'Demo Portfolio is Read Only' })).toBeVisible();
    await page.getByRole('button', { name: 'Close' }).click();
  }

  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  await expect(page.locator('.flow-diagram svg, .structure-empty')).toBeVisible();
  await page.screenshot({ path: screenshotPath('structure-demo-flow'), fullPage: true });

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '▶ Expand All' }).click();
  await expect(page.getByRole('button', { name: '▼ Collapse All' })).toBeVisible();
  await page.screenshot({ path: screenshotPath('structure-demo-classification'), fullPage: true });

  await page.getByRole('button', { name: 'Categories', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Categories', exact: true })).toBeVisible();
  await page.screenshot({ path: screenshotPath('structure-demo-categories'), fullPage: true });
});

test('a symbol moved between two open sleeves reloads each sleeve\'s series at most once', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  for (const [id, name, symbol] of [
    ['sleeve-a', 'Growth Engine', 'VTI'],
    ['sleeve-b', 'Ballast', 'BND'],
  ] as const) {
    await call(host, 'create_sleeve', { sleeveId: id, name, role: null, notesMarkdown: null });
    await call(host, 'add_symbol_to_sleeve', { sleeveId: id, symbol });
  }
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const growth = page.locator('tr.sleeve-group-start', { hasText: 'Growth Engine' });
  const ballast = page.locator('tr.sleeve-group-start', { hasText: 'Ballast' });
  for (const row of [growth, ballast]) await row.locator('td').first().click();
  await expect(page.locator('tr.sleeve-holding-row')).toHaveCount(2);
  // Both sleeves' series have been answered: their rows' when Structure opened, their charts' when they did.
  await askedAndAnswered(page, host, [...sleeveRowSeries, ...sleeveChartSeries].map(([cmd]) => cmd));
  const before = (await calledCommands(host)).length;

  await drag(page, page.locator('tr.sleeve-holding-row .symbol-chip__symbol', { hasText: 'VTI' }), ballast);
  await expect(page.locator('.action-message')).toContainText('VTI');
  await expect(page.locator('tr.sleeve-holding-row', { hasText: 'VTI' })).toHaveCount(1);
  // the move reads the sleeves' histories again: wait until they are answered
  await expect.poll(async () => (await calledCommands(host)).slice(before)).toContain('get_sleeve_value_history');
  await callsAnswered(page);
  const after = (await calledCommands(host)).slice(before);
  const count = (cmd: string) => after.filter((c) => c === cmd).length;
  for (const cmd of ['get_sleeve_value_history', 'get_sleeve_snapshot_trades', 'get_sleeve_performance_history', 'get_sleeve_top_member_history']) {
    expect(count(cmd), `${cmd} after one move: ${after.join(' ')}`).toBeLessThanOrEqual(2);
  }
  expect(count('get_sleeve_value_history')).toBeGreaterThan(0);
});

test('the flow view’s periods are reached and read by keyboard, and its dates carry their year', async ({ page, host }) => {
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  const periods = page.getByRole('button', { name: /^All Sleeves, / });
  await expect(periods.first()).toBeAttached();
  // The demo's history spans two years: every date says which.
  await expect(periods.first()).toHaveAccessibleName(/^All Sleeves, \w{3} \d+, \d{4} to \w{3} \d+, \d{4}: Start \$[\d,]+, .*End \$[\d,]+\.$/);
  await expect(page.locator('.flow-diagram svg text').last()).toHaveText(/^\w{3} \d+\d{4}$/);

  await page.getByRole('button', { name: 'Sleeves (Flow)' }).focus();
  const focusedPeriod = () => page.evaluate(() => document.activeElement?.classList.contains('flow-period-target') ?? false);
  for (let i = 0; i < 30 && !(await focusedPeriod()); i++) await page.keyboard.press('Tab');
  expect(await focusedPeriod()).toBe(true);
  const card = page.locator('.flow-period-card');
  await expect(card).toContainText('All Sleeves');
  await expect(card).toContainText(/\w{3} \d+, \d{4} → \w{3} \d+, \d{4}/);

  await page.keyboard.press('ArrowDown');
  const status = page.locator('.flow-diagram [role="status"]');
  await expect(status).toHaveText(/^(?!All Sleeves)[^,]+, \w{3} \d+, \d{4} to .*: Start \$/);
  await expect(card).not.toContainText('All Sleeves');
  // The next period opens on all sleeves again.
  await page.keyboard.press('Tab');
  await expect(card).toContainText('All Sleeves');
});
