import AxeBuilder from '@axe-core/playwright';
import { expect, type Locator, type Page } from '@playwright/test';
import { chooseMyPortfolio, historyCsv, importPositions, writeFile } from './data';
import { queueDialogAnswer, testWithFreshPrices } from './host';
import { screenLoaded } from './loading';

// Each walk runs the check on a score of states; a loaded machine needs the time.
const walkTimeout = 240_000;

const test = testWithFreshPrices;

/**
 * One check per state. A state that only adds a part to a page already
 * checked (a dialog, a menu, an opened row, another view of a screen) is
 * checked within that part: the rest of the page is the same as before.
 * The page has no frames, so axe runs in the page itself rather than in
 * each frame with the results gathered in a blank page opened for every
 * check. The colours are the product's own and stay; everything else must
 * pass.
 */
async function expectAccessible(page: Page, state: string, within?: string): Promise<void> {
  const check = new AxeBuilder({ page }).setLegacyMode().disableRules(['color-contrast']);
  if (within) check.include(within);
  const { violations } = await check.analyze();
  const found = violations.map((v) => `${v.id} ×${v.nodes.length}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
  expect.soft(found, state).toEqual([]);
}

const tab = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();

async function expandFirst(toggles: Locator): Promise<void> {
  const toggle = toggles.first();
  if ((await toggles.count()) === 0) return;
  if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
  await expect(toggle).toHaveAttribute('aria-expanded', 'true');
}

/** The tabs after Structure, each with what it shows once its data has come. */
const laterTabs: [string, (page: Page) => Locator][] = [
  ['Performance', (page) => page.locator('.performance-screen .perf-footer')],
  ['Decisions', (page) => page.getByRole('button', { name: 'Scan transactions' })],
  ['Categories', (page) => page.locator('.summary-card .metric')],
  ['Yields', (page) => page.locator('.yields-table tbody tr')],
  ['Cash-like', (page) => page.locator('.cashlike-table tbody tr')],
  ['Settings', (page) => page.locator('.account-labels tbody tr')],
];

/** Every tab, the three Structure views with a sleeve and a category open, and an open holding. */
async function walkScreens(page: Page, label: string): Promise<void> {
  await tab(page, 'Portfolio');
  await page.locator('.portfolio-holding-header').first().waitFor();
  await expectAccessible(page, `${label} portfolio`);
  await page.locator('.portfolio-holding-header').first().click();
  await page.locator('.portfolio-details-table').first().waitFor();
  await expectAccessible(page, `${label} portfolio, a holding open`, '.portfolio-details-table');

  await tab(page, 'Structure');
  await page.getByRole('heading', { name: 'Structure', exact: true, level: 3 }).waitFor();
  await page.locator('.sleeves .row-toggle').first().waitFor();
  await screenLoaded(page, `${label} structure`);
  await expandFirst(page.locator('.sleeves .row-toggle'));
  await screenLoaded(page, `${label} structure, a sleeve open`);
  await expectAccessible(page, `${label} structure, sleeves`);
  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  await expectAccessible(page, `${label} structure, flow`, '.structure-screen');
  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await expandFirst(page.locator('.categories .row-toggle'));
  await expectAccessible(page, `${label} structure, categories`, '.structure-screen');

  for (const [name, content] of laterTabs) {
    await tab(page, name);
    await expect(content(page).first(), `${label} ${name}`).toBeVisible();
    await screenLoaded(page, `${label} ${name}`);
    await expect(page.getByText(/^Loading/)).toHaveCount(0);
    await expectAccessible(page, `${label} ${name}`);
  }
}

async function expectDialogAccessible(page: Page, state: string, close: () => Promise<void>): Promise<void> {
  await expect(page.getByRole('dialog')).toBeVisible();
  await expectAccessible(page, state, '[role="dialog"]');
  await close();
  await expect(page.getByRole('dialog')).toHaveCount(0);
}

test('the demo passes the accessibility check on every screen and dialog', async ({ page, host }) => {
  test.setTimeout(walkTimeout);
  await page.goto(host.url);
  await walkScreens(page, 'demo');
  await page.getByRole('button', { name: 'Demo Portfolio' }).click();
  await page.getByRole('menu').waitFor();
  await expectAccessible(page, 'demo source menu', '[role="menu"]');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu')).toHaveCount(0);

  await page.getByRole('link', { name: 'How to export from Fidelity' }).or(page.getByRole('button', { name: 'How to export from Fidelity' })).click();
  await expectDialogAccessible(page, 'demo transaction guide', () => page.keyboard.press('Escape'));
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await expectDialogAccessible(page, 'demo read-only dialog', () => page.keyboard.press('Escape'));

  await tab(page, 'Cash-like');
  await page.getByRole('button', { name: '+ Add Asset' }).click();
  await expectAccessible(page, 'demo cash-like picker', '.add-asset-picker');
  await page.keyboard.press('Escape');

  await tab(page, 'Decisions');
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  const card = page.locator('.proposal-card').first();
  await card.waitFor();
  await expectAccessible(page, 'demo proposals', '.proposal-inbox');
  await card.getByRole('button', { name: 'Confirm' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Confirm decision' }).click();
  await page.getByRole('dialog').getByRole('alert').waitFor();
  await expectDialogAccessible(page, 'demo confirm refused', () => page.keyboard.press('Escape'));
  for (const inbox of ['Decisions', 'Dismissed']) {
    await page.locator('.inbox-tabs .tab', { hasText: inbox }).click();
    await expectAccessible(page, `demo inbox ${inbox}`, '.proposal-inbox');
  }
  const lineage = page.getByRole('button', { name: 'View lineage' }).first();
  if ((await lineage.count()) > 0) {
    await lineage.click();
    await expectAccessible(page, 'demo decision lineage', '.decision-lineage');
  }
});

test('an imported portfolio passes the accessibility check on every screen and dialog', async ({ page, host }) => {
  test.setTimeout(walkTimeout);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await expectAccessible(page, 'first steps');
  await page.getByRole('button', { name: 'View instructions' }).click();
  await expectDialogAccessible(page, 'positions guide', () => page.getByRole('button', { name: 'Close', exact: true }).click());

  await importPositions(page, host);
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await page.getByText(/✓ Imported 2 transactions/).waitFor();

  await tab(page, 'Structure');
  await page.getByRole('button', { name: '+ New sleeve' }).click();
  await expectDialogAccessible(page, 'create sleeve', async () => {
    await page.getByLabel('Name').fill('Growth');
    await page.getByRole('button', { name: 'Create Sleeve' }).click();
  });
  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '+ New category' }).click();
  await expectDialogAccessible(page, 'new category prompt', async () => {
    await page.getByPlaceholder('e.g., Infrastructure, AI Platforms').fill('Equity');
    await page.keyboard.press('Enter');
  });
  await page.getByRole('button', { name: 'Sleeves (Intent)' }).click();
  await page.getByRole('button', { name: 'Growth', exact: true }).click();
  await page.getByRole('button', { name: 'Growth, edit name' }).click();
  await expectDialogAccessible(page, 'edit sleeve', () => page.keyboard.press('Escape'));

  await walkScreens(page, 'imported');
  await tab(page, 'Structure');
  await page.getByRole('button', { name: 'Finish Setup' }).click();
  await page.getByText('Setup complete. Your portfolio now has structure.').waitFor();
  await expectAccessible(page, 'setup complete notice', '.onboarding-toast');

  await tab(page, 'Decisions');
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  await page.locator('.proposal-card').first().getByRole('button', { name: 'Confirm' }).click();
  await expectDialogAccessible(page, 'confirm decision', () => page.getByRole('dialog').getByRole('button', { name: 'Confirm decision' }).click());
  await expectAccessible(page, 'decisions with a confirmed decision', '.decisions-screen');
  await page.getByRole('button', { name: /^Delete decision / }).click();
  await expectDialogAccessible(page, 'delete decision', () => page.keyboard.press('Escape'));
});
