import { expect } from '@playwright/test';
import { mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { call, historyCsv, positionsCsv, writeFile } from './data';
import type { Page } from '@playwright/test';
import { calledCommands, queueDialogAnswer, screenshotPath, testWithHost } from './host';
import { askedAndAnswered } from './loading';

// After a write, what the screens show is read again from the database.

const test = testWithHost;

test.beforeEach(async ({ page }) => {
  await page.addInitScript(() => localStorage.setItem('zarn_data_source', 'Portfolio'));
});

test('a history import lists its account for labelling, read again from the transactions', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await page.goto(host.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  // The accounts of the positions are listed by their names until a history names one.
  await expect(page.getByRole('cell', { name: 'Brokerage', exact: true })).toBeVisible();
  await expect(page.getByRole('cell', { name: 'Z12345678' })).toHaveCount(0);
  // The list is shown empty while it is asked for too: its first answer comes before the import.
  await askedAndAnswered(page, host, ['list_account_id_summary']);
  const before = (await calledCommands(host)).length;

  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z12345678.csv', historyCsv())]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expect(page.getByText('✓ Imported 2 transactions from 1 account | 2 symbols')).toBeVisible();
  await expect(page.getByRole('cell', { name: 'Z12345678' })).toBeVisible();
  // The import made stale the reads of the table it wrote: the account list is read again.
  expect((await calledCommands(host)).slice(before)).toContain('list_account_id_summary');
});

test('a restore shows the restored file on every screen', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  const saved = await call(host, 'backup_database', { backupPath: mkdtempSync(join(host.dataDir, 'backups-')) });
  const backup = saved.replace(/^Database backed up to: /, '');
  // Made after the backup: the restore takes them away.
  await call(host, 'create_sleeve', { sleeveId: 'sleeve-after-backup', name: 'Growth Engine', role: null, notesMarkdown: null });
  await call(host, 'add_cashlike_inclusion', { symbol: 'VTI' });

  await page.goto(host.url);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await expect(page.locator('tr.sleeve-group-start', { hasText: 'Growth Engine' })).toBeVisible();
  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  await expect(page.locator('.cashlike-table tbody tr', { hasText: 'VTI' })).toContainText('Included');

  await page.getByRole('button', { name: 'Settings' }).click();
  await queueDialogAnswer(host, backup);
  await page.getByRole('button', { name: 'Restore from Backup' }).click();
  await page.getByRole('dialog', { name: 'Restore this backup?' }).getByRole('button', { name: 'Restore' }).click();
  await expect(page.getByText(/^Database restored successfully\./)).toBeVisible();

  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  await expect(page.locator('.cashlike-table tbody tr', { hasText: 'VTI' })).toHaveCount(0);
  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  await expect(page.locator('tr.sleeve-group-start', { hasText: 'Growth Engine' })).toHaveCount(0);
  await page.screenshot({ path: screenshotPath('reloads-01-restored-structure'), fullPage: true });
});

const isoDaysAgo = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString().slice(0, 10);

async function ballastCard(page: Page): Promise<string> {
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const card = page.locator('.performance-card-ballast');
  await expect(card).toBeVisible();
  await expect(page.locator('.performance-screen')).toHaveAttribute('aria-busy', 'false');
  return (await card.innerText()).replace(/\s+/g, ' ');
}

test('a symbol marked cash-like moves the Performance ballast as a reload shows it', async ({ page, host }) => {
  // Two positions exports 45 days apart, VTI worth more in the second.
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions_old.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: isoDaysAgo(45) });
  const later = positionsCsv.replace('10,$250.00,"$2,500.00"', '10,$263.80,"$2,638.00"');
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Positions_new.csv', later)] });

  await page.goto(host.url);
  const before = await ballastCard(page);
  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  await page.getByRole('button', { name: '+ Add Asset' }).click();
  await page.getByRole('combobox').fill('VTI');
  await page.getByRole('option', { name: /VTI/ }).click();
  await expect(page.locator('.cashlike-table tbody tr', { hasText: 'VTI' })).toBeVisible();
  const afterWrite = await ballastCard(page);

  await page.reload();
  const afterReload = await ballastCard(page);
  expect(afterWrite).toBe(afterReload);
  expect(afterWrite).not.toBe(before);
});
