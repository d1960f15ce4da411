import { readFileSync } from 'node:fs';
import { expect, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, openTab, positionsHeader, writeFile } from './data';
import { testWithFreshPrices as test, type TestHost } from './host';

// One total on every screen, view and file: a portfolio of three accounts with
// a short position, a −$120 pending line and a money market in a sleeve that
// took a $2,000 deposit between two snapshots. Every list adds up to the total
// the Portfolio card shows, and every set of shares to 100.0 %.

test.use({ hostToday: '2026-12-17' });

const positions = (sweep: string) =>
  [
    positionsHeader,
    'Individual,VTI,Vanguard Total Stock Market ETF,20,$250.00,"$5,000.00",+$500.00,+11.11%,"$4,500.00"',
    `Individual,SPAXX**,HELD IN MONEY MARKET,,,"${sweep}",,,`,
    'Roth IRA,BND,Vanguard Total Bond Market ETF,40,$75.00,"$3,000.00",-$100.00,-3.23%,"$3,100.00"',
    'Roth IRA,QQQ,Invesco QQQ Trust,-2,$400.00,-$800.00,,,',
    'Joint WROS,VXUS,Vanguard Total International Stock ETF,40,$50.00,"$2,000.00",+$200.00,+11.11%,"$1,800.00"',
    'Individual,Pending Activity,,,,-$120.00,,,',
  ].join('\n');

// 5,000 + 2,150 + 3,000 − 800 + 2,000 − 120.
const total = 11_230;

/** A money or percent text as the page writes it ("−$1,234.50", "−0.6%") as a number. */
const figure = (text: string): number => Number(text.replace(/[$,%\s()]|of the portfolio|of total/g, '').replace('\u2212', '-'));

const texts = async (page: Page, selector: string): Promise<number[]> => (await page.locator(selector).allTextContents()).map(figure);

/** The figure after "label: " in a heading such as "Unsleeved Capital: $1,200.00 (10.7%)". */
async function zone(page: Page, title: string): Promise<{ value: number; share: number }> {
  const heading = (await page.locator('.capital-drop-zone__heading', { hasText: title }).textContent()) ?? '';
  const [, value = '', share = ''] = /: (\S+) \((\S+)\)/.exec(heading) ?? [];
  return { value: figure(value), share: figure(share) };
}

async function downloaded(page: Page, button: string): Promise<string> {
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: button }).click();
  return readFileSync((await (await download).path())!, 'utf8');
}

interface Walk {
  where: string;
  /** Opens the view and reads its rows' values and, where it has them, their shares. */
  read(page: Page): Promise<{ values: number[]; shares?: number[] }>;
}

const walks: Walk[] = [
  {
    where: 'Portfolio, the holdings list with its pending row',
    read: async (page) => {
      await openTab(page, 'Portfolio');
      // five holdings, the short position among them, and the pending line
      const values = page.locator('.holdings-list .total-value, .portfolio-pending-item .total-value');
      await expect(values).toHaveCount(6);
      return { values: (await values.allTextContents()).map(figure) };
    },
  },
  {
    where: 'Portfolio, the exported CSV file',
    read: async (page) => {
      const csv = await downloaded(page, 'Export CSV');
      const lines = csv.split('\n').slice(1);
      expect(lines.map((l) => l.split(',')[0])).toContain('Pending Activity');
      return { values: lines.map((l) => Number((/(-?)"?\$([\d,.]+)"?$/.exec(l) ?? []).slice(1, 3).join('').replace(/,/g, ''))) };
    },
  },
  {
    where: 'Structure, the sleeves table, the unsleeved capital and the pending line',
    read: async (page) => {
      await openTab(page, 'Structure');
      await page.getByRole('button', { name: 'Sleeves (Intent)' }).click();
      const rows = 'table.sleeves tr.sleeve-group-start';
      await expect(page.locator(rows)).toHaveCount(3);
      const unsleeved = await zone(page, 'Unsleeved Capital');
      const pending = /^Pending activity (\S+) \((\S+) of the portfolio\)/.exec((await page.locator('.structure-pending-line').textContent()) ?? '') ?? [];
      return {
        values: [...(await texts(page, `${rows} td:nth-child(3)`)), unsleeved.value, figure(pending[1] ?? '')],
        shares: [...(await texts(page, `${rows} td:nth-child(5)`)), unsleeved.share, figure(pending[2] ?? '')],
      };
    },
  },
  {
    where: 'Structure, the classification view with the uncategorized capital',
    read: async (page) => {
      await openTab(page, 'Structure');
      await page.getByRole('button', { name: 'Categories (Classification)' }).click();
      const rows = ['table.categories tr.category-group-start', 'table.categories tr.categories-pending'];
      const cells = (n: number) => rows.map((r) => `${r} > td:nth-child(${n})`).join(', ');
      await expect(page.locator('table.categories tr.categories-pending')).toBeVisible();
      await expect(page.locator('table.categories tr.categories-total td').nth(1)).toHaveText('$11,230.00');
      const uncategorized = await zone(page, 'Uncategorized Capital');
      return {
        values: [...(await texts(page, cells(2))), uncategorized.value],
        shares: [...(await texts(page, cells(3))), uncategorized.share],
      };
    },
  },
  {
    where: 'Structure, the Markdown category summary',
    read: async (page) => {
      await openTab(page, 'Structure');
      await page.getByRole('button', { name: 'Categories (Classification)' }).click();
      const report = await downloaded(page, '⬇ Download as Markdown');
      expect(report).toContain('**Total Portfolio Value:** $11,230.00');
      const rows = [...report.matchAll(/^\| [^|]+ \| (\S+) \| (\S+) \| [^|]+ \|$/gm)];
      return { values: rows.map((m) => figure(m[1] ?? '')), shares: rows.map((m) => figure(m[2] ?? '')) };
    },
  },
  {
    where: 'Categories, in market and ballast',
    read: async (page) => {
      await openTab(page, 'Categories');
      await expect(page.locator('.summary-card-total .metric')).toHaveText('$11,230');
      const cards = (part: string) => `.summary-card-in-market ${part}, .summary-card-ballast ${part}`;
      const notes = (await page.locator(cards('.summary-card-note')).allTextContents()).map(figure);
      return { values: await texts(page, cards('.metric')), shares: notes };
    },
  },
  {
    where: 'Performance, the newest snapshot in market and as ballast',
    read: async (page) => {
      await openTab(page, 'Performance');
      const card = (kind: string, part: string) => page.locator(`.performance-screen .summary-card-${kind} ${part}`);
      await expect(card('total', '.summary-card-value')).toHaveText('$11,230');
      const read = async (part: string) => [figure((await card('in-market', part).textContent()) ?? ''), figure((await card('ballast', part).textContent()) ?? '')];
      return { values: await read('.summary-card-value'), shares: await read('.perf-card-caption') };
    },
  },
];

async function portfolioWithACashSweep(page: Page, host: TestHost): Promise<void> {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positions('$150.00'))] });
  await call(host, 'create_snapshot', { snapshotDate: '2026-11-30', source: 'Portfolio' });
  // the deposit arrives in the money market
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions_2.csv', positions('$2,150.00'))] });
  const sleeves = await call(host, 'get_sleeves', { source: 'Portfolio' });
  const sleeve = (i: number) => sleeves[i]!.sleeveId;
  for (const [i, symbol] of [
    [0, 'VTI'],
    [0, 'SPAXX**'],
    [1, 'BND'],
  ] as const) {
    await call(host, 'add_symbol_to_sleeve', { sleeveId: sleeve(i), symbol, source: 'Portfolio' });
  }
  await call(host, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Equity', source: 'Portfolio' });
  await call(host, 'update_symbol_category', { symbol: 'BND', newCategory: 'Bonds', source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await expect(page.locator('.summary-card-total .metric')).toHaveText('$11,230');
}

test('every list adds up to the shown total and every set of shares to 100.0 %', async ({ page, host }) => {
  await portfolioWithACashSweep(page, host);
  for (const walk of walks) {
    await test.step(walk.where, async () => {
      const { values, shares } = await walk.read(page);
      expect(values.every(Number.isFinite), `${values}`).toBe(true);
      expect(values.reduce((a, b) => a + b, 0)).toBeCloseTo(total, 0);
      if (shares) expect(Math.round(shares.reduce((a, b) => a + b, 0) * 10)).toBe(1000);
    });
  }
});

test('a deposit into a sleeve\'s money market is no return, and the range is named by its first day', async ({ page, host }) => {
  await portfolioWithACashSweep(page, host);
  await openTab(page, 'Structure');
  const range = page.getByRole('combobox', { name: 'Cost-basis return range' });
  await expect(range.locator('option[value="all"]')).toHaveText('Since Nov 30, 2026');
  await range.selectOption('all');
  // VTI's gain stands still; the $2,000 deposit counts in the cost as in the value
  const sweepSleeve = page.locator('table.sleeves tr.sleeve-group-start').filter({ hasText: '$7,150.00' });
  await expect(sweepSleeve.locator('td:nth-child(7)')).toHaveText('▲ +0.00%+$0');
  // the money market's own gain is known to be nothing, in the headline as in its account row
  await openTab(page, 'Portfolio');
  const sweep = page.locator('.portfolio-holding-item', { has: page.locator('.symbol', { hasText: 'SPAXX**' }) });
  await expect(sweep.locator('.gain-loss-combined')).toHaveText('$0.00');
  await sweep.locator('.portfolio-holding-header').click();
  await expect(sweep.locator('.portfolio-details-table tbody td')).toHaveText(['Individual', '$2,150.00', '2,150', '$1.00', '$1.00', '$0.00', '+0.00%', '$2,150.00']);
  // no yields imported: the income is unknown, with where to get it
  await expect(page.locator('.summary-card', { hasText: 'Est. Annual Income' }).locator('.metric')).toHaveText('—');
  // the deposit is no gain on Performance either: VTI's price stood still, so nothing gained
  await openTab(page, 'Performance');
  await page.locator('.performance-screen').getByLabel('Range').selectOption('all');
  await expect(page.locator('.perf-footer')).toHaveText(/^Showing 2 snapshots from 2026-11-30 to \d{4}-\d\d-\d\d$/);
  await expect(page.locator('.perf-lists-heading')).toHaveCount(0);
});
