import { expect, type Page } from '@playwright/test';
import { textSizes } from '../src/textSize';
import { chooseMyPortfolio, openTab, portfolioWithAHoldingOpen, type Screen } from './data';
import { screenshotPath, testWithHost as test } from './host';
import { pageLayoutFaults } from './layout';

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

for (const size of textSizes) {
  test(`every screen fits the smallest window at ${size} text`, async ({ page, host }) => {
    test.setTimeout(120_000);
    await page.setViewportSize({ width: 1024, height: 700 });
    // Prices count as refreshed today, so Decisions only loads.
    await page.addInitScript((textSize) => {
      localStorage.setItem('zarn_text_size', textSize);
      localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now()));
    }, size);
    await page.goto(host.url);
    await expect(page.locator('.holdings-list > *').first()).toBeVisible();

    const faults: string[] = [];
    for (const screen of [...screens, ...emptyScreens]) {
      await screen.open(page);
      await page.waitForLoadState('networkidle');
      for (const fault of await pageLayoutFaults(page)) faults.push(`${screen.name}: ${fault}`);
      if (size === 'comfortable') await page.screenshot({ path: screenshotPath(`layout-1024-${screen.name}`), fullPage: true });
    }
    expect(faults).toEqual([]);
  });
}
