import { createServer, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, test as base, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, daysAgo, historyHeader, positionsCsv, usDate, writeFile } from './data';
import { installBridge, screenshotPath, startHost, type TestHost } from './host';

// Refresh now against a price service of our own: the refresh's count on the
// page, answers that are no price refused with the last good price kept and
// the day of the prices shown, and the demo, whose prices are its own.

const dayS = 86_400;
const symbols = Array.from({ length: 12 }, (_, i) => `S${String(i + 1).padStart(2, '0')}`);

/** A chart answer for `symbol`: these closes, an hour into each of these days before today. */
function chart(symbol: string, closes: readonly (number | string | null)[], daysBefore: readonly number[]): string {
  const today = Math.floor(Date.now() / 1000 / dayS) * dayS;
  const timestamps = daysBefore.map((d) => today - d * dayS + 3600);
  // Closes go in as written, so that NaN and 1e400 reach the program as the service sends them.
  return `{"chart":{"result":[{"meta":{"symbol":"${symbol}"},"timestamp":[${timestamps.join(',')}],"indicators":{"quote":[{"close":[${closes.map(String).join(',')}]}]}}],"error":null}}`;
}

const good = (symbol: string) => chart(symbol, [99, 100], [2, 1]);

interface PriceService {
  url: string;
  /** The body for each symbol asked; 'hold' keeps the request unanswered until `release`. */
  answer: (symbol: string) => string | 'hold';
  /** Answers up to `count` held requests with `body` (all of them without a count). */
  release: (body: (symbol: string) => string, count?: number) => void;
  held: () => number;
  asked: string[];
}

async function startPriceService(): Promise<{ service: PriceService; close: () => Promise<void> }> {
  const held: { symbol: string; res: ServerResponse }[] = [];
  const service: PriceService = {
    url: '',
    answer: good,
    release: (body, count = held.length) => {
      for (const { symbol, res } of held.splice(0, count)) res.writeHead(200, { 'Content-Type': 'application/json' }).end(body(symbol));
    },
    held: () => held.length,
    asked: [],
  };
  const server = createServer((req, res) => {
    const symbol = decodeURIComponent(new URL(req.url ?? '/', 'http://127.0.0.1').pathname.split('/').pop() ?? '');
    service.asked.push(symbol);
    const body = service.answer(symbol);
    if (body === 'hold') held.push({ symbol, res });
    else res.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  service.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    service,
    close: () => {
      service.release(good);
      return new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

const test = base.extend<{ prices: PriceService; host: TestHost }>({
  prices: async ({}, use) => {
    const { service, close } = await startPriceService();
    await use(service);
    await close();
  },
  host: async ({ page, prices }, use) => {
    const host = await startHost(undefined, prices.url);
    await installBridge(page);
    await use(host);
    await host.stop();
  },
});

/** Twelve symbols sold out of one account, all in one confirmed decision, prices not yet fetched. */
async function twelveSold(host: TestHost): Promise<void> {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  const sold = usDate(daysAgo(40));
  const rows = symbols.map((s) => `${sold},YOU SOLD ${s} FUND,${s},${s} FUND,Cash,10,-100,,,,1000,,${sold}`);
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z1.csv', [historyHeader, ...rows].join('\n'))] });
  const [first] = await call(host, 'get_transactions_for_symbol', { symbol: symbols[0]! });
  // A fresh database numbers the imported trades from 1.
  await call(host, 'confirm_allocation_decision', {
    input: { account_id: first!.account_id, destination_type: 'cash', legs: symbols.map((_, i) => ({ transaction_id: i + 1, role: 'source', amount_attributed: 1000 })) },
  });
}

async function openDecisions(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
}

const priceLine = (page: Page) => page.locator('.decision-price-status [role="status"]');
const heldCourse = (page: Page) => page.locator('.decision-totals td').nth(4);

test.beforeEach(async ({ page }) => {
  // Refreshed today as far as the page knows: a visit only loads, and each refresh is the test's.
  await page.addInitScript(() => localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now())));
});

test('Refresh now asks a few symbols at a time and the page counts them; an answer that is no price keeps the last good one', async ({ page, host, prices }) => {
  await twelveSold(host);
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await openDecisions(page);
  await expect(priceLine(page)).toHaveText('Prices: not yet updated');

  // Every request held: the first four are asked, the count waits at none done.
  prices.answer = () => 'hold';
  await page.getByRole('button', { name: 'Refresh now' }).click();
  await expect.poll(() => prices.held()).toBe(4);
  await expect(priceLine(page)).toHaveText('Updating prices… 0 of 12');
  prices.release(good, 4);
  await expect.poll(() => prices.held()).toBe(4);
  await expect(priceLine(page)).toHaveText('Updating prices… 4 of 12');
  await page.screenshot({ path: screenshotPath('prices-counting') });
  prices.answer = good;
  prices.release(good);
  await expect(priceLine(page)).toHaveText(/^Prices updated: \S.*\d/);
  const kept = '$120,000.00';
  await expect(heldCourse(page)).toHaveText(kept);

  // Each answer that is no price: refused for every symbol, the last good price kept, the prices' day shown.
  for (const [what, body, sentence] of [
    ['a close of 5,000,000,000', (s: string) => chart(s, [100, 5e9], [2, 1]), /^S01: The price service's answer was malformed/],
    ['a close of 1e308', (s: string) => chart(s, ['1e308'], [1]), /^S01: The price service's answer was malformed/],
    ['NaN', (s: string) => chart(s, ['NaN'], [1]), /^S01: The price service's answer was malformed/],
    ['1e400', (s: string) => chart(s, ['1e400'], [1]), /^S01: The price service's answer was malformed/],
    ['a close far from the last good one', (s: string) => chart(s, [30_000, 30_000], [2, 1]), /far from its last good price of 100, so none was kept/],
    ['closes dated 1990', (s: string) => chart(s, [101], [Math.round((Date.now() / 1000 - 631_238_400) / dayS)]), /dated 1990-01-0\d, not of the days asked for/],
    ['closes dated 2030', (s: string) => chart(s, [101], [-Math.round((1_893_542_400 - Date.now() / 1000) / dayS)]), /dated 2030-01-0\d, not of the days asked for/],
    ['every close null', (s: string) => chart(s, [null, null], [2, 1]), /^S01: The price service had no closing price for this symbol in the past week/],
  ] as const) {
    prices.answer = body;
    await page.getByRole('button', { name: 'Refresh now' }).click();
    const failures = page.locator('.decision-price-failure li');
    await expect(failures, what).toHaveCount(12);
    await expect(failures.first().locator('.failure-notice__sentence'), what).toHaveText(sentence);
    await expect(priceLine(page).locator('> span').first(), what).toHaveText(/^Prices from [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d\d [AP]M$/);
    await expect(heldCourse(page), what).toHaveText(kept);
  }
  await page.screenshot({ path: screenshotPath('prices-refused'), fullPage: true });

  // A later success clears the failures.
  prices.answer = good;
  await page.getByRole('button', { name: 'Refresh now' }).click();
  await expect(priceLine(page)).toHaveText(/^Prices updated: \S.*\d/);
  await expect(page.locator('.decision-price-failure')).toHaveCount(0);
});

test("the demo's prices are its own: nothing is fetched, nothing refused", async ({ page, host, prices }) => {
  await page.addInitScript(() => localStorage.removeItem('zarn:decisionPricesUpdatedAt'));
  await page.goto(host.url);
  await openDecisions(page);
  await expect(priceLine(page)).toHaveText("Prices: the demo portfolio's own, not fetched");
  await expect(page.getByRole('button', { name: 'Refresh now' })).toHaveCount(0);
  await expect(page.locator('.decision-price-failure')).toHaveCount(0);
  expect(prices.asked).toEqual([]);
});
