import { expect, test as base } from '@playwright/test';
import { positionsCsv, writeFile } from './data';
import { hasCommand, installBridge, startHost, type TestHost } from './host';

const test = base.extend<{ host: TestHost }>({
  host: async ({ page }, use) => {
    const host = await startHost();
    await installBridge(page);
    await use(host);
    await host.stop();
  },
});

async function call(host: TestHost, cmd: string, args: Record<string, unknown>): Promise<void> {
  const res = await fetch(`${host.url}/ipc/${cmd}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  if (!res.ok) throw new Error(`${cmd} failed: ${await res.text()}`);
}

const flowCount = 40;
// One flow a day from 2024-02-01, listed newest first.
const flowDate = (i: number) => new Date(Date.UTC(2024, 1, 1 + i)).toISOString().slice(0, 10);

test('a long flow table is drawn a window at a time, and Tab walks every row in order', async ({ page, host }) => {
  const missing = [];
  for (const cmd of ['import_fidelity_csvs', 'create_snapshot', 'add_manual_cash_flow']) if (!(await hasCommand(host, cmd))) missing.push(cmd);
  test.skip(missing.length > 0, `the host does not serve ${missing.join(', ')} yet`);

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
