import { expect, type Page } from '@playwright/test';
import { textSizes } from '../src/textSize';
import { chooseMyPortfolio, historyCsv, importPositions, openTab, portfolioWithAHoldingOpen, writeFile, type Screen } from './data';
import { callsAnswered, queueDialogAnswer, screenshotPath, testWithFreshPrices as test } from './host';

// Every amount the page writes, on every screen of the demo and of an imported
// portfolio: whole dollars or two decimals, grouped, a loss with its minus
// before the "$", never in parentheses. And the open holding's account table
// fits the smallest window at every text size.

/** The amounts of the visible page that break the one way money is written. */
function moneyFaultsInPage(): string[] {
  const rules: [RegExp, string][] = [
    // "$5,432.1" (the compact "$1.2k" and "$12.3M" have their suffix)
    [/\$[\d,]*\d\.\d(?![\d%kKM])/g, 'one decimal'],
    [/\$\d{4,}/g, 'not grouped'],
    [/\$[-−]/g, 'minus after the $'],
    [/\(\s*[−+-]?\$[\d,.]+[kKM]?\s*\)/g, 'in parentheses'],
  ];
  const text = document.body.innerText;
  return rules.flatMap(([rule, fault]) => [...text.matchAll(rule)].map((m) => `${fault}: "${m[0]}" in "${text.slice(Math.max(0, m.index - 30), m.index + 20).replace(/\s+/g, ' ')}"`));
}

const screens: Screen[] = [
  portfolioWithAHoldingOpen,
  { name: 'structure', open: (page) => openTab(page, 'Structure') },
  { name: 'structure-flow', open: (page) => page.getByRole('button', { name: 'Sleeves (Flow)' }).click() },
  {
    name: 'structure-classification',
    open: async (page) => {
      await page.getByRole('button', { name: 'Categories (Classification)' }).click();
      await page.getByRole('button', { name: '▶ Expand All' }).click();
    },
  },
  {
    name: 'performance',
    open: async (page) => {
      await openTab(page, 'Performance');
      await expect(page.locator('.performance-screen')).toHaveAttribute('aria-busy', 'false');
    },
  },
  {
    name: 'performance-7-days',
    open: async (page) => {
      await page.getByLabel('Range', { exact: true }).selectOption({ label: '7 Days' });
      await expect(page.locator('.performance-screen')).toHaveAttribute('aria-busy', 'false');
    },
  },
  { name: 'decisions', open: (page) => openTab(page, 'Decisions') },
  { name: 'categories', open: (page) => openTab(page, 'Categories') },
  { name: 'yields', open: (page) => openTab(page, 'Yields') },
  { name: 'cash-like', open: (page) => openTab(page, 'Cash-like') },
  { name: 'settings', open: (page) => page.getByRole('button', { name: 'Settings' }).click() },
];

async function moneyFaultsOnEveryScreen(page: Page, shots: string, shown = screens): Promise<string[]> {
  const faults: string[] = [];
  for (const screen of shown) {
    await screen.open(page);
    await callsAnswered(page);
    for (const fault of await page.evaluate(moneyFaultsInPage)) faults.push(`${screen.name}: ${fault}`);
    await page.screenshot({ path: screenshotPath(`${shots}-${screen.name}`), fullPage: true });
  }
  return faults;
}

for (const size of textSizes) {
  test(`the demo writes money one way on every screen, and the open holding's accounts fit, at ${size} text`, async ({ page, host }) => {
    test.setTimeout(120_000);
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.addInitScript((textSize) => localStorage.setItem('zarn_text_size', textSize), size);
    await page.goto(host.url);
    await expect(page.locator('.holdings-list > *').first()).toBeVisible();

    await portfolioWithAHoldingOpen.open(page);
    const table = page.locator('.portfolio-details-table').first();
    const sideways = await table.evaluate((box) => box.scrollWidth - box.clientWidth);
    expect(sideways, 'the account table scrolls sideways').toBeLessThanOrEqual(1);
    await table.screenshot({ path: screenshotPath(`money-accounts-1024-${size}`) });

    expect(await moneyFaultsOnEveryScreen(page, `money-demo-${size}`)).toEqual([]);
  });
}

test('an imported portfolio writes money one way on every screen', async ({ page, host }) => {
  test.setTimeout(120_000);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expect(page.getByText(/^✓ Imported 2 transactions/)).toBeVisible();
  // a loss carries its own sign, whatever its colour
  await openTab(page, 'Portfolio');
  await expect(page.locator('.portfolio-holding-item', { hasText: 'BND' }).locator('.gain-loss-combined')).toHaveText(/^−\$50 /);
  // one snapshot: no range to choose
  const oneSnapshot = screens.filter((s) => s.name !== 'performance-7-days');
  expect(await moneyFaultsOnEveryScreen(page, 'money-imported', oneSnapshot)).toEqual([]);
});
