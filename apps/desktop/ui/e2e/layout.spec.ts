import { expect, type Page } from '@playwright/test';
import { textSizes, type TextSize } from '../src/textSize';
import { call, chooseMyPortfolio, historyCsv, openTab, portfolioWithAHoldingOpen, positionsHeader, writeFile, type Screen } from './data';
import { screenshotPath, testWithHost as test, type TestHost } from './host';
import { pageLayoutFaults } from './layout';
import { screenLoaded } from './loading';

// Every screen of the demo at the window's smallest size, in each text size:
// nothing runs past, is cut by, or lies over the box beside it.

const screens: Screen[] = [
  portfolioWithAHoldingOpen,
  {
    name: 'structure-sleeves',
    open: async (page) => {
      await openTab(page, 'Structure');
      await expect(page.locator('tr.sleeve-holding-row').first()).toBeVisible();
    },
  },
  {
    name: 'structure-flow',
    open: async (page) => {
      await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
      await expect(page.locator('.flow-diagram svg')).toBeVisible();
    },
  },
  {
    name: 'structure-classification',
    open: async (page) => {
      await page.getByRole('button', { name: 'Categories (Classification)' }).click();
      await page.getByRole('button', { name: '▶ Expand All' }).click();
      await expect(page.getByRole('button', { name: '▼ Collapse All' })).toBeVisible();
    },
  },
  {
    name: 'performance',
    open: async (page) => {
      await openTab(page, 'Performance');
      await expect(page.locator('.performance-screen')).toHaveAttribute('aria-busy', 'false');
      await expect(page.locator('.performance-screen .perf-footer')).toBeVisible();
    },
  },
  {
    name: 'decisions',
    open: async (page) => {
      await openTab(page, 'Decisions');
      await expect(page.locator('.decision-totals td.numeric').nth(1)).toHaveText(/\$/);
    },
  },
  {
    name: 'categories',
    open: async (page) => {
      await openTab(page, 'Categories');
      await expect(page.locator('.summary-card .metric').first()).toBeVisible();
    },
  },
  {
    name: 'yields',
    open: async (page) => {
      await openTab(page, 'Yields');
      await expect(page.locator('table').first()).toBeVisible();
    },
  },
  {
    name: 'cash-like',
    open: async (page) => {
      await openTab(page, 'Cash-like');
      await expect(page.locator('table').first()).toBeVisible();
    },
  },
  {
    name: 'settings',
    open: async (page) => {
      await page.getByRole('button', { name: 'Settings' }).click();
      await expect(page.getByLabel('Label for Y82640173')).toHaveValue('Taxable Brokerage');
    },
  },
];

// The user's own database before any import: First Steps and each tab's empty state.
const emptyScreens: Screen[] = [
  {
    name: 'empty-portfolio',
    open: async (page) => {
      await chooseMyPortfolio(page);
      await openTab(page, 'Portfolio');
      await expect(page.locator('.onboarding-checklist')).toBeVisible();
    },
  },
  ...['Structure', 'Performance', 'Decisions', 'Categories', 'Yields', 'Cash-like'].map((tab) => ({
    name: `empty-${tab.toLowerCase()}`,
    open: async (page: Page) => {
      await openTab(page, tab);
      await expect(page.locator('.empty-tab-state')).toBeVisible();
    },
  })),
  {
    name: 'empty-settings',
    open: async (page) => {
      await page.getByRole('button', { name: 'Settings' }).click();
      await expect(page.getByRole('button', { name: 'Select & Import CSVs' })).toBeVisible();
    },
  },
];

// A household of millions, a year apart: figures as wide as real ones get, on every screen.
const positionsRow = (account: string, symbol: string, name: string, quantity: number, price: string, value: string, gain: string, percent: string, basis: string) =>
  `${account},${symbol},${name},${quantity},${price},"${value}",${gain},${percent},"${basis}"`;

function largePositions(scale: number): string {
  const money = (x: number) => `$${(x * scale).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
  return [
    positionsHeader,
    positionsRow('Rollover IRA', 'VTI', 'Vanguard Total Stock Market ETF', 12000, '$266.70', money(3_200_345.67), '+$1,965,778.67', '+159.23%', money(1_234_567)),
    positionsRow('Brokerage', 'BND', 'Vanguard Total Bond Market ETF', 45000, '$72.50', money(3_262_500), '-$137,500.00', '-4.04%', money(3_400_000)),
    positionsRow('Brokerage', 'VXUS', 'Vanguard Total International Stock ETF', 30000, '$61.20', money(1_836_000), '+$436,000.00', '+31.14%', money(1_400_000)),
    positionsRow('Roth IRA', 'AAPL', 'Apple Inc', 4000, '$229.87', money(919_480), '+$719,480.00', '+359.74%', money(200_000)),
    positionsRow('Roth IRA', 'MSFT', 'Microsoft Corp', 2000, '$415.50', money(831_000), '+$531,000.00', '+177.00%', money(300_000)),
    positionsRow('Individual', 'SGOV', 'iShares 0-3 Month Treasury Bond ETF', 20000, '$100.45', money(2_009_000), '+$9,000.00', '+0.45%', money(2_000_000)),
  ].join('\n');
}

async function largePortfolio(host: TestHost): Promise<void> {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions_Jan.csv', largePositions(0.61))] });
  await call(host, 'create_snapshot', { snapshotDate: '2025-01-15' });
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', largePositions(1))] });
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())] });
  await call(host, 'add_manual_cash_flow', {
    effectiveDate: '2025-06-02',
    amount: 1_250_000.55,
    flowType: 'deposit',
    description: 'Transfer of the 2019 inheritance from account 40-1177-2 at the savings bank',
  });
  await call(host, 'create_sleeve', { sleeveId: 'core', name: 'Core Market Exposure 2030', role: null, notesMarkdown: null });
  await call(host, 'create_sleeve', { sleeveId: 'ballast', name: 'Ballast', role: null, notesMarkdown: null });
  for (const [sleeveId, symbol] of [
    ['core', 'VTI'],
    ['core', 'AAPL'],
    ['core', 'MSFT'],
    ['ballast', 'BND'],
    ['ballast', 'SGOV'],
  ]) {
    await call(host, 'add_symbol_to_sleeve', { sleeveId: sleeveId!, symbol: symbol! });
  }
}

// The user's large portfolio: the screens with data of their own, as the demo's but without its fixed figures.
const largeScreens: Screen[] = ([
  screens[0]!,
  {
    name: 'structure-sleeves',
    open: async (page) => {
      await openTab(page, 'Structure');
      const toggle = page.getByRole('button', { name: 'Core Market Exposure 2030', exact: true });
      if ((await toggle.getAttribute('aria-expanded')) !== 'true') await toggle.click();
      await expect(page.locator('tr.sleeve-holding-row').first()).toBeVisible();
    },
  },
  ...screens.slice(2, 5),
  {
    name: 'large-decisions',
    open: async (page) => {
      await openTab(page, 'Decisions');
      await expect(page.getByRole('button', { name: 'Scan transactions' })).toBeVisible();
    },
  },
  ...screens.slice(6, 9),
  {
    name: 'large-settings',
    open: async (page) => {
      await page.getByRole('button', { name: 'Settings' }).click();
      await expect(page.getByLabel('Label for Z12345678')).toBeVisible();
    },
  },
] satisfies Screen[]).map((screen) => ({ ...screen, name: screen.name.startsWith('large-') ? screen.name : `large-${screen.name}` }));

/** Opens the page at the smallest window in one text size, walks the screens and gathers their faults. */
async function walkAtSmallestWindow(page: Page, host: TestHost, size: TextSize, walk: Screen[], mine: boolean): Promise<string[]> {
  await page.setViewportSize({ width: 1024, height: 700 });
  // Prices count as refreshed today, so Decisions only loads.
  await page.addInitScript((textSize) => {
    localStorage.setItem('zarn_text_size', textSize);
    localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now()));
  }, size);
  await page.goto(host.url);
  if (mine) await chooseMyPortfolio(page);
  await expect(page.locator('.holdings-list > *').first()).toBeVisible();

  const faults: string[] = [];
  for (const screen of walk) {
    await screen.open(page);
    await screenLoaded(page, screen.name);
    for (const fault of await pageLayoutFaults(page)) faults.push(`${screen.name}: ${fault}`);
    if (size === 'comfortable') await page.screenshot({ path: screenshotPath(`layout-1024-${screen.name}`), fullPage: true });
  }
  return faults;
}

for (const size of textSizes) {
  test(`every screen fits the smallest window at ${size} text`, async ({ page, host }) => {
    test.setTimeout(120_000);
    expect(await walkAtSmallestWindow(page, host, size, [...screens, ...emptyScreens], false)).toEqual([]);
  });

  test(`a large portfolio's figures fit the smallest window at ${size} text`, async ({ page, host }) => {
    test.setTimeout(120_000);
    await largePortfolio(host);
    expect(await walkAtSmallestWindow(page, host, size, largeScreens, true)).toEqual([]);
  });
}
