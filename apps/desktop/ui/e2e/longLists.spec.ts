import { expect } from '@playwright/test';
import { call, positionsCsv, positionsHeader, writeFile } from './data';
import { testWithHost as test } from './host';

// More than one page of the flow list, so that the walk crosses into a page read later.
const flowCount = 130;
// One flow a day from 2024-02-01, listed newest first.
const flowDate = (i: number) => new Date(Date.UTC(2024, 1, 1 + i)).toISOString().slice(0, 10);

test('a long flow table is drawn a window at a time, and Tab walks every row in order', async ({ page, host }) => {
  const positions = writeFile(host, 'Positions.csv', positionsCsv);
  await call(host, 'import_fidelity_csvs', { csvPaths: [positions] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05' });
  await call(host, 'import_fidelity_csvs', { csvPaths: [positions] });
  for (let i = 0; i < flowCount; i++) {
    await call(host, 'add_manual_cash_flow', { effectiveDate: flowDate(i), amount: 100 + i, flowType: 'deposit', description: null });
  }

  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const boxes = page.locator('.perf-flows tbody input[type=checkbox]');
  await expect(boxes.first()).toHaveAccessibleName(`Include flow of ${flowDate(flowCount - 1)}`);
  expect(await boxes.count()).toBeLessThan(flowCount);

  // Each row holds its box and its delete button: the focus goes box, button, next row's box.
  await boxes.first().focus();
  for (let i = flowCount - 1; i >= 0; i--) {
    await expect(page.locator(':focus')).toHaveAccessibleName(`Include flow of ${flowDate(i)}`);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
  }
  await expect(boxes.last()).toHaveAccessibleName(`Include flow of ${flowDate(0)}`);
});

test('a long holdings list draws the rows near the view, and scrolling reaches every row in order', async ({ page, host }) => {
  // Symbols S000…S079, worth less the later they come, so the list (by value) keeps that order.
  const holdingCount = 80;
  const symbol = (i: number) => `S${String(i).padStart(3, '0')}`;
  const rows = Array.from({ length: holdingCount }, (_, i) => {
    const value = 10_000 - i * 100;
    return `Brokerage,${symbol(i)},Fund ${i},1,$${value}.00,"$${value}.00",+$0.00,+0.00%,"$${value}.00"`;
  });
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions.csv', [positionsHeader, ...rows].join('\n'))] });

  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
  await page.goto(host.url);
  const items = page.locator('.portfolio-holding-item .symbol');
  await expect(items.first()).toHaveText(symbol(0));
  expect(await items.count()).toBeLessThan(holdingCount);

  // Down the page a screen at a time: the drawn rows move on, always in list order.
  const seen = new Set<string>();
  for (let y = 0; y < 40; y++) {
    const drawn = await items.allTextContents();
    const indexes = drawn.map((s) => Number(s.slice(1)));
    expect(indexes).toEqual(indexes.map((_, k) => (indexes[0] as number) + k));
    for (const s of drawn) seen.add(s);
    if (seen.has(symbol(holdingCount - 1))) break;
    await page.mouse.wheel(0, 700);
    await expect.poll(() => items.allTextContents()).not.toEqual(drawn);
  }
  expect(seen.size).toBe(holdingCount);
});
