import { expect, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, daysAgo, historyCsv, positionsCsv, usDate, writeFile } from './data';
import { queueDialogAnswer, type TestHost } from './host';
import { testWithPriceService } from './chartService';
import { everyScreenText, openScreen } from './screenTexts';

// Each write the page offers, made through its own controls: afterwards every
// screen reads as the same screen does after a reload. Not here: a decision's
// rename and the sleeves' order, which no control sends; "Dismiss all" and
// "Export Backup...", the same commands as a row below; opening the Downloads
// folder, which writes nothing.

const test = testWithPriceService;

interface Write {
  name: string;
  /** Makes the write as a user would, and waits until the page shows it was made. */
  make(page: Page, host: TestHost): Promise<void>;
}

/**
 * Makes each write in turn in one page, comparing every screen with its
 * reload after each. Every screen has been read before each write, so that
 * the page keeps an answer of every read the write may make stale.
 */
async function eachMatchesItsReload(page: Page, host: TestHost, writes: readonly Write[]): Promise<void> {
  await everyScreenText(page);
  for (const write of writes) {
    await test.step(write.name, async () => {
      await write.make(page, host);
      const afterWrite = await everyScreenText(page);
      await page.reload();
      const afterReload = await everyScreenText(page);
      expect.soft(Object.keys(afterWrite), `after "${write.name}", the views drawn as after a reload`).toEqual(Object.keys(afterReload));
      for (const [view, text] of Object.entries(afterWrite)) {
        expect.soft(text, `after "${write.name}", ${view} as a reload shows it`).toBe(afterReload[view]);
      }
    });
  }
}

const laterPositionsCsv = positionsCsv.replace('10,$250.00,"$2,500.00"', '10,$263.80,"$2,638.00"');

/** Three redeployments: VTI into BND, later BND into VTI, and earlier a symbol no longer held into BND. */
function threeRedeploymentsCsv(): string {
  const trade = (daysBack: number, row: string) => `${usDate(daysAgo(daysBack))},${row},${usDate(daysAgo(daysBack))}`;
  return [
    historyCsv(),
    trade(20, 'YOU SOLD VANGUARD TOTAL BOND MKT,BND,VANGUARD TOTAL BOND MKT,Cash,75,-10,,,,750,'),
    trade(18, 'YOU BOUGHT VANGUARD TOTAL STOCK MKT,VTI,VANGUARD TOTAL STOCK MKT,Cash,250,2.8,,,,-700,'),
    trade(90, 'YOU SOLD OLD HOLDINGS INC,OLD,OLD HOLDINGS INC,Cash,30,-10,,,,300,'),
    trade(88, 'YOU BOUGHT VANGUARD TOTAL BOND MKT,BND,VANGUARD TOTAL BOND MKT,Cash,72.5,4,,,,-290,'),
  ].join('\n');
}

const lookupCsv = [
  'Symbol,Description,number_of_shares,PE(TTM),Yield (TTM),current_price,Category',
  'VTI,Vanguard Total Stock Market ETF,14,21.5,1.4%,250,Equity',
  'BND,Vanguard Total Bond Market ETF,20,,3.6%,72.5,Bonds',
].join('\n');

const yieldsCsv = [
  'Symbol,Description,30-day SEC yield,12-month yield',
  'BND,Vanguard Total Bond Market ETF,4.1%,3.9%',
].join('\n');

const isoDaysAgo = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString().slice(0, 10);

/** The user's portfolio with an older snapshot and a later import, its history and categories: every screen has data. */
async function seedPortfolio(host: TestHost, history = historyCsv()): Promise<void> {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions_old.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: isoDaysAgo(45) });
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions_new.csv', laterPositionsCsv)] });
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z12345678.csv', history)] });
}

async function settingsButton(page: Page, name: string): Promise<void> {
  await openScreen(page, 'settings');
  await page.getByRole('button', { name, exact: true }).click();
}

/** Carries a chip by the keyboard, one zone at a time, until it is over `zone` (as the drag announces it). */
async function carryChip(page: Page, chip: Locator, over: string): Promise<void> {
  const said = page.locator('[id^="DndLiveRegion"]');
  await chip.focus();
  await page.keyboard.press('Space');
  await expect(said).toHaveText(/ is over /);
  for (let zones = 0; !(await said.textContent())?.endsWith(`is over ${over}.`) && zones < 8; zones++) {
    const heard = (await said.textContent()) ?? '';
    await page.keyboard.press('ArrowUp');
    await expect(said).not.toHaveText(heard);
  }
  await expect(said).toHaveText(new RegExp(`is over ${over}\\.$`));
  await page.keyboard.press('Space');
}

/** Unfolds or folds a sleeve's or a category's row by its toggle. */
async function setUnfolded(page: Page, name: string, unfolded: boolean): Promise<void> {
  const toggle = page.getByRole('button', { name, exact: true });
  if ((await toggle.getAttribute('aria-expanded')) !== String(unfolded)) await toggle.click();
  await expect(toggle).toHaveAttribute('aria-expanded', String(unfolded));
}

async function openStructureView(page: Page, label: string): Promise<void> {
  await openScreen(page, 'structure');
  await page.getByRole('button', { name: label, exact: true }).click();
}

test('the writes of Settings and First Steps', async ({ page, host }) => {
  test.setTimeout(600_000);
  await page.goto(host.url);
  let backup = '';
  await eachMatchesItsReload(page, host, [
    {
      name: 'switch to My Portfolio',
      make: async () => {
        await chooseMyPortfolio(page);
        await openScreen(page, 'portfolio');
        await expect(page.getByText('First Steps', { exact: true })).toBeVisible();
      },
    },
    {
      name: 'mark the export done',
      make: async () => {
        await openScreen(page, 'portfolio');
        await page.getByRole('button', { name: 'Mark as done' }).click();
        await expect(page.getByRole('button', { name: 'Mark as done' })).toHaveCount(0);
      },
    },
    {
      name: 'upload positions on First Steps',
      make: async () => {
        await openScreen(page, 'portfolio');
        await queueDialogAnswer(host, [writeFile(host, 'Positions_old.csv', positionsCsv)]);
        await page.getByRole('button', { name: 'Upload CSVs' }).click();
        await expect(page.locator('.portfolio-holding-item')).toHaveCount(2);
      },
    },
    {
      name: 'create a manual snapshot',
      make: async () => {
        await settingsButton(page, 'Create Manual Snapshot');
        await expect(page.getByText(/^✓ Snapshot created for /)).toBeVisible();
      },
    },
    {
      name: 'import positions in Settings',
      make: async () => {
        await queueDialogAnswer(host, [writeFile(host, 'Positions_new.csv', laterPositionsCsv)]);
        await settingsButton(page, 'Select & Import CSVs');
        await expect(page.getByText(/^✓ Imported 2 symbols/)).toBeVisible();
      },
    },
    {
      name: 'import a transaction history',
      make: async () => {
        await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
        await settingsButton(page, 'Select & Import Transaction CSVs');
        await expect(page.getByText(/^✓ Imported 2 transactions/)).toBeVisible();
      },
    },
    {
      name: 'import yields',
      make: async () => {
        await queueDialogAnswer(host, writeFile(host, 'yields.csv', yieldsCsv));
        await settingsButton(page, 'Select & Import Yields CSV');
        await expect(page.getByText(/^✓ Updated \d+ symbols/)).toBeVisible();
      },
    },
    {
      name: 'enrich with a lookup file',
      make: async () => {
        await queueDialogAnswer(host, writeFile(host, 'symbols_with_categories.csv', lookupCsv));
        await settingsButton(page, 'Enrich with Lookup CSV');
        await expect(page.getByText(/^Updated 2 categories/)).toBeVisible();
      },
    },
    {
      name: 'fetch the benchmark',
      make: async () => {
        await settingsButton(page, 'Fetch S&P 500 Benchmark Data');
        await expect(page.getByText(/^✓ Fetched [1-9]\d* S&P 500 daily prices/)).toBeVisible();
      },
    },
    {
      name: 'label an account',
      make: async () => {
        await openScreen(page, 'settings');
        await page.getByLabel('Label for Z12345678').fill('Rollover IRA');
        await page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Save' }).click();
        await expect(page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Clear' })).toBeVisible();
      },
    },
    {
      name: 'clear an account label',
      make: async () => {
        await openScreen(page, 'settings');
        await page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Clear' }).click();
        await expect(page.getByRole('row', { name: /Z12345678/ }).getByRole('button', { name: 'Clear' })).toHaveCount(0);
      },
    },
    {
      name: 'back the database up',
      make: async () => {
        await settingsButton(page, 'Create Backup');
        const saved = page.getByText(/^Database backed up to: /);
        await expect(saved).toBeVisible();
        backup = ((await saved.textContent()) ?? '').replace(/^Database backed up to: /, '').trim();
      },
    },
    {
      name: 'reset all categories',
      make: async () => {
        await settingsButton(page, 'Reset All Categories');
        await page.getByRole('dialog', { name: 'Reset all categories?' }).getByRole('button', { name: 'Reset All Categories' }).click();
        await expect(page.getByText(/^Reset the categories of \d+ symbols?:/)).toBeVisible();
      },
    },
    {
      name: 'choose a text size',
      make: async () => {
        await settingsButton(page, 'Comfortable');
        await expect(page.getByRole('button', { name: 'Comfortable' })).toHaveAttribute('aria-pressed', 'true');
      },
    },
    {
      name: 'restore the backup',
      make: async () => {
        await queueDialogAnswer(host, backup);
        await settingsButton(page, 'Restore from Backup');
        await page.getByRole('dialog', { name: 'Restore this backup?' }).getByRole('button', { name: 'Restore' }).click();
        await expect(page.getByText(/^Database restored successfully\./)).toBeVisible();
      },
    },
    {
      name: 'switch to the demo',
      make: async () => {
        await page.getByRole('button', { name: 'My Portfolio' }).click();
        await page.getByRole('menuitem', { name: 'Demo Portfolio' }).click();
        await expect(page.getByRole('button', { name: 'Demo Portfolio' })).toBeVisible();
      },
    },
  ]);
});

test('the writes of Structure: sleeves and categories', async ({ page, host }) => {
  test.setTimeout(600_000);
  await seedPortfolio(host);
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  const sleeve = page.locator('tr.sleeve-group-start', { hasText: 'Growth' });
  await eachMatchesItsReload(page, host, [
    {
      name: 'create a sleeve',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await page.getByRole('button', { name: /^\+ (New sleeve|Create Your First Sleeve)$/ }).click();
        await page.getByPlaceholder('e.g., Core Market Exposure').fill('Growth');
        await page.getByRole('button', { name: 'Create Sleeve' }).click();
        await expect(sleeve).toBeVisible();
      },
    },
    {
      name: 'edit a sleeve',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await setUnfolded(page, 'Growth', true);
        await page.getByRole('button', { name: 'Growth, edit name' }).click();
        await page.locator('input[name="sleeveName"]').fill('Growth Core');
        await page.getByRole('button', { name: 'Save' }).click();
        await expect(page.locator('tr.sleeve-group-start', { hasText: 'Growth Core' })).toBeVisible();
        // Folded again, as a reload shows it.
        await setUnfolded(page, 'Growth Core', false);
      },
    },
    {
      name: 'add a holding to a sleeve',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await carryChip(page, page.locator('.capital-drop-zone .symbol-chip__handle', { hasText: 'VTI' }), 'sleeve Growth Core');
        await expect(page.getByRole('button', { name: 'Remove VTI from Growth Core' }).first()).toBeVisible();
        await setUnfolded(page, 'Growth Core', false);
      },
    },
    {
      name: 'take a holding out of a sleeve',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await setUnfolded(page, 'Growth Core', true);
        await page.getByRole('button', { name: 'Remove VTI from Growth Core' }).first().click();
        await expect(page.getByRole('button', { name: 'Remove VTI from Growth Core' })).toHaveCount(0);
        await setUnfolded(page, 'Growth Core', false);
      },
    },
    {
      name: 'delete a sleeve',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await page.getByRole('button', { name: 'Delete sleeve Growth Core' }).click();
        await page.getByRole('dialog', { name: 'Delete sleeve?' }).getByRole('button', { name: 'Delete' }).click();
        await expect(sleeve).toHaveCount(0);
      },
    },
    {
      name: 'create a category',
      make: async () => {
        await openStructureView(page, 'Categories (Classification)');
        await page.getByRole('button', { name: '+ New category' }).click();
        await page.getByPlaceholder('e.g., Infrastructure, AI Platforms').fill('Tech Growth');
        await page.getByRole('button', { name: 'Add', exact: true }).click();
        await expect(page.locator('tr.category-group-start', { hasText: 'Tech Growth' })).toBeVisible();
      },
    },
    {
      name: 'move a holding into a category',
      make: async () => {
        await openStructureView(page, 'Categories (Classification)');
        await carryChip(page, page.locator('.capital-drop-zone .symbol-chip__handle', { hasText: 'BND' }), 'category Tech Growth');
        await expect(page.locator('.capital-drop-zone [data-symbol-chip]', { hasText: 'BND' })).toHaveCount(0);
        // The page unfolds the category once the move is stored; fold it only after that.
        await expect(page.getByRole('button', { name: 'Tech Growth', exact: true })).toHaveAttribute('aria-expanded', 'true');
        await setUnfolded(page, 'Tech Growth', false);
      },
    },
    {
      name: 'rename a category',
      make: async () => {
        await openStructureView(page, 'Categories (Classification)');
        await setUnfolded(page, 'Tech Growth', true);
        await page.getByRole('button', { name: 'Rename Tech Growth' }).click();
        await page.getByLabel('New name for Tech Growth').fill('Bonds');
        await page.keyboard.press('Enter');
        await expect(page.locator('tr.category-group-start', { hasText: 'Bonds' })).toBeVisible();
        await setUnfolded(page, 'Bonds', false);
      },
    },
    {
      name: 'take a holding out of its category',
      make: async () => {
        await openStructureView(page, 'Categories (Classification)');
        await setUnfolded(page, 'Bonds', true);
        await page.locator('tr', { hasText: 'BND' }).locator('.symbol-chip__remove').first().click();
        await expect(page.locator('.capital-drop-zone [data-symbol-chip]', { hasText: 'BND' })).toBeVisible();
        await setUnfolded(page, 'Bonds', false);
      },
    },
    {
      name: 'delete an empty category',
      make: async () => {
        await openStructureView(page, 'Categories (Classification)');
        await page.getByRole('button', { name: 'Delete category Bonds' }).click();
        await expect(page.locator('tr.category-group-start', { hasText: 'Bonds' })).toHaveCount(0);
      },
    },
    {
      name: 'finish the setup',
      make: async () => {
        await openStructureView(page, 'Sleeves (Intent)');
        await page.getByRole('button', { name: 'Finish Setup' }).click();
        await expect(page.locator('.onboarding-toast')).toBeVisible();
      },
    },
  ]);
});

test('the writes of Cash-like, Yields and Performance', async ({ page, host }) => {
  test.setTimeout(600_000);
  await seedPortfolio(host);
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  const flow = page.locator('.performance-screen tr', { hasText: 'Year-start deposit' });
  await eachMatchesItsReload(page, host, [
    {
      name: 'mark a holding cash-like',
      make: async () => {
        await openScreen(page, 'cashLike');
        await page.getByRole('button', { name: '+ Add Asset' }).click();
        await page.getByPlaceholder('Search symbols...').fill('VTI');
        await page.getByRole('option', { name: /VTI/ }).click();
        await expect(page.locator('.cashlike-table tbody tr', { hasText: 'VTI' })).toContainText('Included');
      },
    },
    {
      name: 'take a holding off cash-like',
      make: async () => {
        await openScreen(page, 'cashLike');
        await page.getByRole('button', { name: 'Remove VTI from cash-like' }).click();
        await expect(page.locator('.cashlike-table tbody tr', { hasText: 'VTI' })).toHaveCount(0);
      },
    },
    {
      name: 'type a yield',
      make: async () => {
        await openScreen(page, 'yields');
        const field = page.getByLabel('BND 12-month yield (%)');
        await field.fill('4.25');
        await field.blur();
        await expect(page.locator('.yields-table tbody tr', { hasText: 'BND' }).locator('td').last()).toHaveText(/^\$\d/);
      },
    },
    {
      name: 'add a manual cash flow',
      make: async () => {
        await openScreen(page, 'performance');
        await page.getByRole('button', { name: 'Add Manual Flow' }).click();
        await page.locator('#flow-date').fill(isoDaysAgo(30));
        await page.locator('#flow-amount').fill('1000');
        await page.locator('#flow-desc').fill('Year-start deposit');
        await page.locator('.performance-screen').getByRole('button', { name: 'Save' }).click();
        await expect(flow).toBeVisible();
      },
    },
    {
      name: 'leave a cash flow out of the performance',
      make: async () => {
        await openScreen(page, 'performance');
        await flow.getByRole('checkbox').click();
        await expect(flow).toHaveClass(/perf-flow--excluded/);
      },
    },
    {
      name: 'delete a cash flow',
      make: async () => {
        await openScreen(page, 'performance');
        await flow.getByRole('button', { name: /^Delete flow of / }).click();
        await expect(flow).toHaveCount(0);
      },
    },
  ]);
});

test('the writes of Decisions', async ({ page, host, prices }) => {
  test.setTimeout(600_000);
  await seedPortfolio(host, threeRedeploymentsCsv());
  // Down at first: the sold symbol no longer held has no price until it is fetched.
  prices.setAnswering(false);
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  const proposals = page.locator('.proposal-card');
  const ledgerRow = page.locator('.decision-ledger tbody tr', { hasText: 'VTI → BND' });
  const inboxTab = (n: number) => page.locator('.proposal-inbox .inbox-tabs .tab').nth(n);
  const confirm = async (title: string) => {
    await openScreen(page, 'decisions');
    await inboxTab(0).click();
    await page.getByRole('button', { name: 'Scan transactions' }).click();
    await proposals.filter({ hasText: title }).getByRole('button', { name: 'Confirm' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Notes').fill(`Confirmed: ${title}`);
    await dialog.getByRole('button', { name: 'Confirm decision' }).click();
    await expect(dialog).toHaveCount(0);
    await expect(page.locator('.decision-ledger tbody tr', { hasText: title })).toBeVisible();
  };
  await eachMatchesItsReload(page, host, [
    { name: 'confirm a proposal', make: () => confirm('VTI → BND') },
    {
      name: 'dismiss a proposal',
      make: async () => {
        await openScreen(page, 'decisions');
        await inboxTab(0).click();
        await page.getByRole('button', { name: 'Scan transactions' }).click();
        await proposals.filter({ hasText: 'BND → VTI' }).getByRole('button', { name: 'Dismiss' }).click();
        await expect(proposals.filter({ hasText: 'BND → VTI' })).toHaveCount(0);
      },
    },
    { name: 'confirm a proposal whose sold symbol has no price', make: () => confirm('OLD → BND') },
    {
      name: 'fetch one symbol’s price',
      make: async () => {
        prices.setAnswering(true);
        await openScreen(page, 'decisions');
        await inboxTab(1).click();
        await page.getByRole('button', { name: 'Fetch OLD price' }).click();
        await expect(page.getByRole('button', { name: /^Fetch(ing)? OLD/ })).toHaveCount(0);
      },
    },
    {
      name: 'refresh the decisions’ prices',
      make: async () => {
        await openScreen(page, 'decisions');
        await page.getByRole('button', { name: 'Refresh now' }).click();
        await expect(page.getByText(/^Prices updated: /)).toBeVisible();
      },
    },
    {
      name: 'delete a decision',
      make: async () => {
        await openScreen(page, 'decisions');
        await page.getByRole('button', { name: /^Delete decision VTI → BND/ }).click();
        await page.getByRole('dialog', { name: 'Delete allocation decision?' }).getByRole('button', { name: 'Delete' }).click();
        await expect(ledgerRow).toHaveCount(0);
      },
    },
  ]);
});
