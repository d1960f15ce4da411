import { expect, type Page, type Route } from '@playwright/test';
import { call, positionsCsv, writeFile } from './data';
import { testWithHost as test } from './host';

async function openPerformance(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  await expect(page.locator('nav.tabs .tab.active')).toHaveText('Performance');
}

test('a range holding one snapshot keeps its selector, and the first-import notice is only for a lone snapshot', async ({
  page,
  host,
}) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions.csv', positionsCsv)] });
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await openPerformance(page);

  const screen = page.locator('.performance-screen');
  const range = screen.getByLabel('Range');
  const notice = screen.locator('.neo-notice');
  await expect(notice).toContainText('Snapshot captured for');
  await expect(range).toHaveCount(0);

  // An older snapshot: "30 Days" now holds only today's, "All Time" both.
  // Written behind the page's back, so the page is loaded again to see it.
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05' });
  await page.reload();
  await openPerformance(page);
  await expect(screen.locator('#performanceChart')).toBeVisible();

  await range.selectOption('30');
  await expect(screen.getByText('This range holds one snapshot: choose a longer range to compare.')).toBeVisible();
  await expect(notice).toHaveCount(0);
  await expect(screen.locator('#performanceChart')).toHaveCount(0);
  await expect(range).toHaveValue('30');

  // Leaving the tab and coming back keeps the way out.
  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  await openPerformance(page);
  await range.selectOption('all');
  await expect(screen.locator('#performanceChart')).toBeVisible();
  await expect(screen.locator('.perf-footer')).toContainText('Showing 2 snapshots');
});

test('changing the range keeps the screen and its scroll place while the range loads', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions.csv', positionsCsv)] });
  // Inside both ranges compared below, so the page keeps its length.
  const earlier = new Date(Date.now() - 100 * 86_400_000).toISOString().slice(0, 10);
  await call(host, 'create_snapshot', { snapshotDate: earlier });
  await page.setViewportSize({ width: 1024, height: 700 });
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await openPerformance(page);

  const screen = page.locator('.performance-screen');
  const range = screen.getByLabel('Range');
  await expect(screen.locator('#performanceChart')).toBeVisible();
  await range.scrollIntoViewIfNeeded();
  await page.evaluate(() => window.scrollBy(0, 200));
  const scrolled = await page.evaluate(() => window.scrollY);
  expect(scrolled).toBeGreaterThan(0);

  // The history of the new range is held back until the screen has been looked at.
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  let asked!: () => void;
  const wasAsked = new Promise<void>((resolve) => (asked = resolve));
  await page.route('**/ipc/get_portfolio_history', async (route: Route) => {
    asked();
    await held;
    await route.continue();
  });

  await range.selectOption('182');
  await wasAsked;
  await expect(screen).toHaveAttribute('aria-busy', 'true');
  await expect(screen.getByText('Loading performance data...')).toHaveCount(0);
  await expect(screen.locator('#performanceChart')).toBeVisible();
  expect(await page.evaluate(() => window.scrollY)).toBe(scrolled);

  release();
  await expect(screen).toHaveAttribute('aria-busy', 'false');
  await expect(range).toHaveValue('182');
  expect(await page.evaluate(() => window.scrollY)).toBe(scrolled);
});
