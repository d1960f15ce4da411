import { expect, type Route } from '@playwright/test';
import { call, chooseMyPortfolio, positionsHeader, writeFile } from './data';
import { queueDialogAnswer, testWithHost as test } from './host';

// A broker's file with a "Pending Activity" line: in every total, a row of its own in the list, no holding.
const positionsWithPending = [
  positionsHeader,
  'Brokerage,VTI,Vanguard Total Stock Market ETF,20,$250.00,"$5,000.00",+$500.00,+11.11%,"$4,500.00"',
  'Brokerage,BND,Vanguard Total Bond Market ETF,40,$75.00,"$3,000.00",-$100.00,-3.23%,"$3,100.00"',
  'Rollover IRA,VXUS,Vanguard Total International Stock ETF,40,$50.00,"$2,000.00",+$200.00,+11.11%,"$1,800.00"',
  'Brokerage,Pending Activity,,,,-$250.00,,,',
].join('\n');

test('with a pending line in the file, the card, the list and the sleeve shares count one total', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await queueDialogAnswer(host, [writeFile(host, 'Portfolio_Positions.csv', positionsWithPending)]);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await expect(page.getByText('✓ Imported 3 symbols, 3 holdings')).toBeVisible();

  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  const valueCard = page.locator('.summary-card-total');
  // 5,000 + 3,000 + 2,000 - 250.
  await expect(valueCard.locator('.metric')).toHaveText('$9,750');
  await expect(valueCard).toContainText('3 symbols');
  const pendingRow = page.locator('.portfolio-pending-item');
  await expect(pendingRow).toContainText('Pending Activity');
  await expect(pendingRow.locator('.total-value')).toHaveText('−$250.00');
  await expect(pendingRow.locator('.gain-loss-combined')).toHaveCount(0);

  // The user database starts with three empty sleeves: one symbol into each.
  const sleeves = await call(host, 'get_sleeves', { source: 'Portfolio' });
  expect(sleeves).toHaveLength(3);
  for (const [i, symbol] of ['VTI', 'BND', 'VXUS'].entries()) {
    await call(host, 'add_symbol_to_sleeve', { sleeveId: sleeves[i]!.sleeveId, symbol, source: 'Portfolio' });
  }
  // The page reads the sleeves made behind its back when it starts.
  await page.reload();
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const rows = page.locator('table.sleeves tr.sleeve-group-start');
  await expect(rows).toHaveCount(3);
  // Column 5 holds the share of the $9,750 the card shows: everything is
  // sleeved, so the sleeves make 102.6 % beside the pending line's −2.6 %.
  await expect(rows.locator('td:nth-child(5)')).toHaveText(['51.3%', '30.8%', '20.5%']);
  const footer = page.locator('tr.sleeves-total');
  await expect(footer.locator('td:nth-child(5)')).toHaveText('102.6%');
  await expect(page.locator('.capital-drop-zone__heading')).toHaveText('Unsleeved Capital: $0.00 (0.0%)');
  await expect(page.locator('.structure-pending-line')).toHaveText(/^Pending activity −\$250\.00 \(−2\.6% of the portfolio\): not yet settled/);
  await expect(footer.getByRole('cell', { name: 'Total Sleeved' })).toHaveCSS('font-weight', '700');
});

test('Decisions shows its figures as loading, never as zero, until the valuations arrive', async ({ page, host }) => {
  // Prices count as refreshed today, so the visit only loads.
  await page.addInitScript(() => localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now())));
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/ipc/get_counterfactuals', async (route: Route) => {
    await held;
    await route.continue();
  });

  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  const screen = page.locator('.decisions-screen');
  const totals = page.locator('.decision-totals');
  await expect(totals).toBeVisible();
  await page.getByRole('button', { name: /^Decisions \(\d+\)$/ }).click();
  await expect(page.locator('.decision-card').first()).toBeVisible();
  await expect(totals.locator('td.numeric').nth(1)).toHaveText('…');
  expect(await screen.innerText()).not.toMatch(/\$0\.00/);

  release();
  await expect(totals.locator('td.numeric').nth(1)).toHaveText(/\$[\d,]+\.\d\d/);
  await expect(page.locator('.decision-card__delta').first()).toHaveText(/\$/);
});

test('a decision whose source lacks its price reads as missing, and its row keeps the ledger headers on one line', async ({ page, host }) => {
  await page.setViewportSize({ width: 1024, height: 700 });
  await page.addInitScript(() => localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now())));
  // Every valuation as the program answers it when the first source has no price.
  await page.route('**/ipc/get_counterfactuals', async (route: Route) => {
    type Valuation = { sources: { symbol: string; price_needed: boolean; counterfactual_value: number | null }[] } & Record<string, unknown>;
    const answers = (await (await route.fetch()).json()) as Valuation[];
    await route.fulfill({
      json: answers.map((answer) => {
        const [first] = answer.sources;
        if (first) Object.assign(first, { price_needed: true, counterfactual_value: null, current_price: null });
        return { ...answer, price_needed_symbols: first ? [first.symbol] : [], decision_delta: null, decision_delta_percent: null };
      }),
    });
  });

  await page.goto(host.url);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await expect(page.locator('.decision-ledger').getByText('Price needed').first()).toBeVisible();
  const headerLines = await page
    .locator('.decision-ledger th')
    .evaluateAll((cells) =>
      cells.map((th) => {
        const range = document.createRange();
        range.selectNodeContents(th);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      }),
    );
  expect(headerLines.filter((lines) => lines > 1)).toEqual([]);

  await page.getByRole('button', { name: /^Decisions \(\d+\)$/ }).click();
  const card = page.locator('.decision-card').first();
  await expect(card).toContainText('Price needed for:');
  await expect(card).toContainText('Held Course —');
  expect(await page.locator('.decisions-screen').innerText()).not.toMatch(/\$0\.00/);
});
