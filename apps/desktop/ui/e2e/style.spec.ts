import { expect, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, historyHeader, positionsHeader, writeFile } from './data';
import { screenshotPath, testWithHost, type TestHost } from './host';
import { chartDrawn, decodePng, near, type Pixels } from './pixels';

// What the page paints, read back from screenshots and computed styles.

const test = testWithHost;

const slate = '#334155';

/** VTI in two accounts at the given price (bought for $1,500 and $600), and BND. */
function positionsAt(price: number): string {
  const dollars = (n: number, sign = '') => `"${sign}$${n.toLocaleString('en-US')}.00"`;
  const vti = (account: string, quantity: number, basis: number) =>
    `${account},VTI,Vanguard Total Stock Market ETF,${quantity},$${price}.00,${dollars(quantity * price)},` +
    `${dollars(quantity * price - basis, '+')},+1.00%,${dollars(basis)}`;
  return [
    positionsHeader,
    vti('Rollover IRA', 10, 1500),
    'Brokerage,BND,Vanguard Total Bond Market ETF,20,$72.50,"$1,450.00",-$50.00,-3.33%,"$1,500.00"',
    vti('Brokerage', 4, 600),
  ].join('\n');
}

const isoDaysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString().slice(0, 10);
const usDate = (iso: string) => `${iso.slice(5, 7)}/${iso.slice(8, 10)}/${iso.slice(0, 4)}`;

/**
 * Three snapshots of VTI at 200, 230 and 250 (the last one today's), with a
 * purchase on each of the first two snapshot days and a sale on the last.
 */
async function threeSnapshotsWithTrades(host: TestHost): Promise<void> {
  const first = isoDaysAgo(90);
  const second = isoDaysAgo(45);
  for (const [price, date] of [
    [200, first],
    [230, second],
  ] as const) {
    await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, `Positions_${price}.csv`, positionsAt(price))] });
    await call(host, 'create_snapshot', { snapshotDate: date });
  }
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions_250.csv', positionsAt(250))] });
  const { to_date: latest } = await call(host, 'get_snapshots_summary', {});
  if (!latest) throw new Error('the import left no snapshot');
  const trade = (iso: string, action: 'BOUGHT' | 'SOLD', price: number, quantity: number) =>
    `${usDate(iso)},YOU ${action} VANGUARD TOTAL STOCK MKT,VTI,VANGUARD TOTAL STOCK MKT,Cash,${price},${quantity},,,,${-price * quantity},,${usDate(iso)}`;
  const history = [
    historyHeader,
    trade(first, 'BOUGHT', 200, 2),
    trade(second, 'BOUGHT', 230, 2),
    trade(latest, 'SOLD', 250, -2),
  ].join('\n');
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z12345678.csv', history)] });
}

async function pixelsOf(target: Locator | Page, clip?: { x: number; y: number; width: number; height: number }): Promise<Pixels> {
  const png = 'goto' in target ? await target.screenshot({ clip }) : await target.screenshot();
  return decodePng(png);
}

/**
 * The frame is painted on all four sides and the corners are cut round. An
 * element's shot may start a pixel outside its box, so each side looks at its
 * outer three pixels.
 */
async function expectFramed(table: Locator, name: string): Promise<void> {
  // Centred, so that no edge of its frame is left a pixel outside the view.
  await table.evaluate((e) => e.scrollIntoView({ block: 'center' }));
  const px = await pixelsOf(table);
  const midX = Math.floor(px.width / 2);
  const midY = Math.floor(px.height / 2);
  const depth = [0, 1, 2];
  const edges = {
    top: depth.map((d) => px.at(midX, d)),
    bottom: depth.map((d) => px.at(midX, px.height - 1 - d)),
    left: depth.map((d) => px.at(d, midY)),
    right: depth.map((d) => px.at(px.width - 1 - d, midY)),
  };
  for (const [side, pixels] of Object.entries(edges)) {
    expect(pixels.some((p) => near(p, slate)), `${name}: ${side} edge ${pixels.map((p) => p.join(',')).join(' ')}`).toBe(true);
  }
  expect(near(px.at(1, 1), slate), `${name}: the corner is rounded`).toBe(false);
}

test('tables, cash-like income, transaction headers and the trade flag look as designed', async ({ page, host }) => {
  await threeSnapshotsWithTrades(host);
  await call(host, 'add_cashlike_inclusion', { symbol: 'BND' });
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);

  // The open holding: its accounts table, the transactions table and its headers.
  await page.locator('.portfolio-holding-header', { hasText: 'VTI' }).click();
  await expectFramed(page.locator('.portfolio-details-table table'), 'accounts');
  await page.locator('.transaction-history__header').click();
  const transactions = page.locator('table.transactions');
  await expect(transactions.locator('tbody tr')).toHaveCount(3);
  await expectFramed(transactions, 'transactions');
  for (const title of ['Quantity', 'Price', 'Amount']) {
    const th = transactions.locator('th', { hasText: title });
    const gap = await th.evaluate((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      const text = range.getBoundingClientRect();
      const box = cell.getBoundingClientRect();
      const style = getComputedStyle(cell);
      return box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight) - text.right;
    });
    expect(Math.abs(gap), `${title} header text ends at the cell's right padding`).toBeLessThan(1);
  }

  // The flag's stem stands over the marker, whichever way the flag is shifted.
  const canvas = page.locator('#priceChart-VTI');
  await chartDrawn(canvas);
  const canvasBox = (await canvas.boundingBox())!;
  const dots = markerDots(await pixelsOf(canvas));
  expect(dots.map((d) => d.colour)).toEqual(['#22c55e', '#22c55e', '#ef4444']);
  const area = page.locator('.price-chart-area');
  const anchors: string[] = [];
  for (const dot of dots) {
    await page.mouse.move(canvasBox.x + dot.x, canvasBox.y + dot.y);
    const flag = area.locator('.transaction-flag');
    await expect(flag).toBeVisible();
    // the flag fades and grows in, and the chart redraws its guide line: read
    // the pixels once both stand still
    await flag.evaluate((e) => Promise.all(e.getAnimations({ subtree: true }).map((a) => a.finished)));
    await chartDrawn(canvas);
    const areaBox = (await area.boundingBox())!;
    const markerX = areaBox.x + parseFloat(await area.locator('.flag-anchor').evaluate((e) => (e as HTMLElement).style.left));
    const classes = (await flag.getAttribute('class'))!;
    anchors.push(classes.match(/transaction-flag--(\w+)/)![1]!);
    // the stem leaves the flag's lower edge, or its upper one when the flag opens downward
    const flagBox = (await flag.boundingBox())!;
    const stemTop = classes.includes('flipped') ? Math.floor(flagBox.y) - 4 : Math.ceil(flagBox.y + flagBox.height) + 1;
    const clip = { x: Math.round(markerX) - 40, y: stemTop, width: 80, height: 3 };
    const strip = await pixelsOf(page, clip);
    const stem: number[] = [];
    for (let x = 0; x < strip.width; x++) if (near(strip.at(x, 1), dot.colour, 40)) stem.push(clip.x + x + 0.5);
    expect(stem.length, `a stem under the ${anchors.at(-1)} flag`).toBeGreaterThan(0);
    const centre = stem.reduce((s, x) => s + x, 0) / stem.length;
    expect(Math.abs(centre - markerX), `the ${anchors.at(-1)} flag's stem at the marker`).toBeLessThanOrEqual(1.5);
  }
  expect(anchors).toEqual(['left', 'center', 'right']);
  await page.mouse.move(canvasBox.x + dots[0]!.x, canvasBox.y + dots[0]!.y);
  await page.screenshot({ path: screenshotPath('style-01-holding'), fullPage: true });

  await page.getByRole('button', { name: 'Yields', exact: true }).click();
  await expectFramed(page.locator('table.yields-table'), 'yields');

  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  const cashLike = page.locator('table.cashlike-table');
  await expect(cashLike.locator('tbody tr')).toHaveCount(2);
  const green = await cashLike.locator('td.income-green').evaluateAll((cells) => cells.map((c) => getComputedStyle(c).color));
  expect(green).toHaveLength(4);
  expect(new Set(green)).toEqual(new Set(['rgb(22, 163, 74)']));
  await page.screenshot({ path: screenshotPath('style-02-cashlike'), fullPage: true });

  await page.getByRole('button', { name: 'Categories', exact: true }).click();
  const categoryTables = page.locator('.portfolio-section table');
  await expect(categoryTables).toHaveCount(2);
  await expectFramed(categoryTables.nth(0), 'in-market holdings');
  await expectFramed(categoryTables.nth(1), 'ballast holdings');

  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const badge = page.locator('.perf-badge').first();
  await expect(badge).toBeVisible();
  expect(await badge.evaluate((e) => (e as HTMLElement).innerText)).toBe('Basis-adjusted');
  await page.screenshot({ path: screenshotPath('style-03-performance'), fullPage: true });
});

/** The trade markers' filled centres, left to right, by their colour. */
function markerDots(px: Pixels): { x: number; y: number; colour: string }[] {
  const found: { x: number; y: number; colour: string; n: number }[] = [];
  for (let y = 0; y < px.height; y++) {
    for (let x = 0; x < px.width; x++) {
      const colour = ['#22c55e', '#ef4444'].find((c) => near(px.at(x, y), c, 30));
      if (!colour) continue;
      const dot = found.find((d) => d.colour === colour && Math.abs(d.x / d.n - x) < 6 && Math.abs(d.y / d.n - y) < 6);
      if (dot) {
        dot.x += x;
        dot.y += y;
        dot.n += 1;
      } else {
        found.push({ x, y, colour, n: 1 });
      }
    }
  }
  return found
    .map((d) => ({ x: d.x / d.n + 0.5, y: d.y / d.n + 0.5, colour: d.colour }))
    .sort((a, b) => a.x - b.x);
}

test('the First Steps list closes with a line under its last step', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  const last = page.locator('.onboarding-step').last();
  await expect(last).toContainText('Configure categories & sleeves');
  const box = (await last.boundingBox())!;
  const px = await pixelsOf(page, { x: Math.round(box.x) + 20, y: Math.round(box.y + box.height) - 1, width: 1, height: 1 });
  expect(near(px.at(0, 0), '#f1f5f9', 3), `bottom line ${px.at(0, 0).join(',')}`).toBe(true);
  await page.screenshot({ path: screenshotPath('style-04-first-steps'), fullPage: true });
});
