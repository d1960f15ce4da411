import { expect, type Page } from '@playwright/test';
import { formatDollars } from '../src/format';
import { call, demoDay, openTab } from './data';
import { screenshotPath, testWithHost as test, type TestHost } from './host';
import { screenLoaded } from './loading';

// A fresh profile opens on the shipped demo portfolio: every screen has
// something to show, and none falls back to an empty state. The demo is dated
// from its build's source, so the host and the page run on that day: a build
// of older sources shows the same demo as a new one.
test.use({ hostToday: async ({}, use) => use(await demoDay()) });

// The price refresh's failure line (no market-data service here) shares the
// empty-state look but is no empty state.
const emptyStates = [
  '.empty-tab-state',
  '.empty-state:not(.decision-error)',
  '.structure-empty',
  '.sleeves-empty',
  '.flow-empty',
  '.perf-flows-empty',
].join(', ');

/** Once the screen has loaded: an empty state shown while it loads is none. */
async function showsNoEmptyState(page: Page, name: string): Promise<void> {
  await screenLoaded(page, name);
  await expect(page.locator(emptyStates).filter({ visible: true }), name).toHaveCount(0);
  await page.screenshot({ path: screenshotPath(`demo-${name}`), fullPage: true });
}

/** Every amount of the summary cards ends inside its card's padding. */
async function amountsFitTheirCards(page: Page): Promise<void> {
  const overflows = await page.locator('.summary-card .metric').evaluateAll((metrics) =>
    metrics
      .filter((m) => {
        const card = m.closest('.summary-card')!;
        const range = document.createRange();
        range.selectNodeContents(m);
        const right = card.getBoundingClientRect().right - parseFloat(getComputedStyle(card).borderRightWidth) - parseFloat(getComputedStyle(card).paddingRight);
        return range.getBoundingClientRect().right > right + 0.5;
      })
      .map((m) => m.textContent),
  );
  expect(overflows, 'amounts wider than their card').toEqual([]);
}

async function scannedProposals(host: TestHost): Promise<number> {
  return (await call(host, 'propose_allocation_decisions', { source: 'Demo', accountId: null, lookbackDays: 365 })).length;
}

test('a fresh profile lands on the demo portfolio and every tab has content', async ({ page, host }) => {
  test.setTimeout(120_000);
  await page.goto(host.url);
  await expect(page.getByText('Demo · Read Only')).toBeVisible();
  await expect(page.locator('.holdings-list > *').first()).toBeVisible();
  await showsNoEmptyState(page, 'portfolio');

  await openTab(page, 'Structure');
  await expect(page.locator('tr.sleeve-group-start')).toHaveCount(3);
  await expect(page.locator('.sleeve-chart-box').first()).toBeVisible();
  await showsNoEmptyState(page, 'structure-sleeves');
  await page.getByRole('button', { name: 'Sleeves (Flow)' }).click();
  await expect(page.locator('.flow-diagram svg')).toBeVisible();
  await showsNoEmptyState(page, 'structure-flow');
  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  await page.getByRole('button', { name: '▶ Expand All' }).click();
  await expect(page.getByRole('button', { name: '▼ Collapse All' })).toBeVisible();
  await showsNoEmptyState(page, 'structure-classification');

  await openTab(page, 'Performance');
  await expect(page.locator('canvas').first()).toBeVisible();
  await showsNoEmptyState(page, 'performance');

  await openTab(page, 'Decisions');
  // The demo's prices are its own: nothing is fetched, and the ledger says so.
  await expect(page.getByText("Prices: the demo portfolio's own, not fetched")).toBeVisible({ timeout: 30_000 });
  await expect(page.getByRole('button', { name: 'Scan transactions' })).toBeEnabled();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  expect(await scannedProposals(host), 'proposals of the demo').toBeGreaterThan(0);
  await expect(page.locator('.proposal-card').first()).toBeVisible();
  await showsNoEmptyState(page, 'decisions');

  for (const [tab, content] of [
    ['Categories', '.summary-card .metric'],
    ['Yields', '.yields-table tbody tr'],
    ['Cash-like', '.cashlike-table tbody tr'],
  ] as const) {
    await openTab(page, tab);
    await expect(page.locator(content).first(), tab).toBeVisible();
    await showsNoEmptyState(page, tab.toLowerCase());
    if (tab === 'Categories') await amountsFitTheirCards(page);
  }

  await page.getByRole('button', { name: 'Settings' }).click();
  await expect(page.getByLabel('Label for Y82640173')).toHaveValue('Taxable Brokerage');
  await showsNoEmptyState(page, 'settings');
});

test('on the day its build is dated, every Performance range of the demo holds a comparison', async ({ page, host }) => {
  const today = await demoDay();
  await page.goto(host.url);
  await openTab(page, 'Performance');
  const range = page.getByRole('combobox', { name: 'Range' });
  const period = page.locator('.perf-period');
  const daysAgo = (days: number) => new Date(Date.parse(today) - days * 86_400_000).toISOString().slice(0, 10);
  // Widest first: each range's comparison starts later than the wider one's did,
  // so the first day of the period tells that the range's own answer is shown.
  const ranges: [string, string][] = [
    ['All Time', '0000-00-00'],
    ['1 Year', daysAgo(365)],
    ['6 Months', daysAgo(182)],
    ['30 Days', daysAgo(30)],
    ['7 Days', daysAgo(7)],
  ];
  for (const [label, earliest] of ranges) {
    await range.selectOption({ label });
    // From the range's oldest snapshot, an earlier day inside it, to today's.
    await expect
      .poll(async () => {
        const match = /^From (\d{4}-\d{2}-\d{2}) to (\d{4}-\d{2}-\d{2})$/.exec((await period.textContent()) ?? '');
        const [, from = '', to = ''] = match ?? [];
        return from >= earliest && from !== '' && from < today && to === today;
      }, { message: label })
      .toBe(true);
    await expect(page.locator('#performanceChart'), label).toBeVisible();
    await expect(page.locator('.neo-notice'), label).toHaveCount(0);
  }
});

/** Every card of the open screen, as "label: figure", read as the page wrote them. */
function cardTexts(page: Page): Promise<string[]> {
  return page.locator('main .label, main .summary-card-label').evaluateAll((labels) =>
    labels.flatMap((label) => {
      const figure = label.parentElement?.querySelector(':scope > .metric, :scope > .summary-card-value');
      return figure ? [`${label.textContent?.trim()}: ${(figure as HTMLElement).innerText.trim()}`] : [];
    }),
  );
}

test('the cards of every screen write the demo\'s newest figures to the dollar', async ({ page, host }) => {
  test.setTimeout(120_000);
  const history = await call(host, 'get_portfolio_history', { days: null, source: 'Demo' });
  const newest = history.reduce((a, b) => (b.snapshot_date > a.snapshot_date ? b : a));
  const total = formatDollars(newest.total_value, 'en-US');
  const inMarket = formatDollars(newest.in_market_value, 'en-US');
  const ballast = formatDollars(newest.ballast_value, 'en-US');
  // The cards that show the newest snapshot's figures, whichever way each screen comes to them.
  const shown: [string, string[]][] = [
    ['Portfolio', [`Portfolio Value: ${total}`]],
    ['Performance', [`Total Value: ${total}`, `In-Market Value: ${inMarket}`, `Ballast Value: ${ballast}`]],
    ['Categories', [`Total: ${total}`, `In Market: ${inMarket}`, `Ballast: ${ballast}`]],
    ['Yields', [`Total Assets: ${total}`]],
  ];
  await page.goto(host.url);
  await expect(page.locator('.holdings-list > *').first()).toBeVisible();
  for (const [tab, cards] of shown) {
    await openTab(page, tab);
    await expect(page.locator('main .metric, main .summary-card-value').first()).toBeVisible();
    await screenLoaded(page, tab);
    const texts = await cardTexts(page);
    for (const card of cards) expect(texts, tab).toContain(card);
  }
});
