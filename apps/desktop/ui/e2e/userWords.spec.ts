import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { readFileSync } from 'node:fs';
import { expect, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, historyCsv, importPositions, positionsCsv, positionsHeader, writeFile } from './data';
import { calledCommands, callsAnswered, installBridge, queueDialogAnswer, screenshotPath, startHost, testWithFreshPrices as test, type TestHost } from './host';

// Each failure the user can mend, produced by its real cause, reads as what
// happened and what to do, with the program's own text behind a disclosure;
// each question names what it changes, each outcome says where it went, and
// each label says what its figure is.

/** The status under a Settings button: its sentence and the program's text behind it. */
async function expectExplained(page: Page, sentence: RegExp, programText: RegExp): Promise<void> {
  const status = page.locator('.action-status', { hasText: sentence });
  await expect(status).toBeVisible();
  const detail = status.locator('details.program-text');
  await expect(detail).not.toHaveAttribute('open');
  await detail.locator('summary').click();
  await expect(detail.locator('code')).toHaveText(programText);
}

test('every known cause of a failure reads in the user\'s words, with the program\'s text behind it', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  // a positions file that is gone by the time it is read
  await queueDialogAnswer(host, [`${host.dataDir}/Portfolio_Positions_moved.csv`]);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Select & Import CSVs' }).click();
  await expectExplained(page, /^CSV import failed: The file is not there any more/, /No such file or directory|not found|does not exist/);

  await importPositions(page, host);

  // a yields file without two of its columns, one with a short row, a lookup file without its columns
  const yieldsButton = page.getByRole('button', { name: 'Select & Import Yields CSV' });
  await queueDialogAnswer(host, writeFile(host, 'yields.csv', 'Symbol,Description,Value\nVTI,Total Market,100\n'));
  await yieldsButton.click();
  await expectExplained(
    page,
    /^Yields import failed\. The file has no columns named 30-day SEC yield, 12-month yield\./,
    /missing fields `30-day SEC yield`, `12-month yield`/,
  );
  await queueDialogAnswer(
    host,
    writeFile(host, 'yields_short.csv', 'Symbol,Description,30-day SEC yield,12-month yield\nVTI,Total,1.2%,1.4%\nBND,Bond\n'),
  );
  await yieldsButton.click();
  await expectExplained(page, /^Yields import failed\. Line 3 of the file has 2 fields where its header has 4/, /line 3/);
  await queueDialogAnswer(host, writeFile(host, 'lookup.csv', 'Symbol,Category\nVTI,Equity\n'));
  await page.getByRole('button', { name: 'Enrich with Lookup CSV' }).click();
  await expectExplained(page, /^Enrichment failed\. The file has no columns named Description, number_of_shares/, /missing fields/);

  // restore: a file that is gone, one that is no database; neither reaches the question
  const restore = page.getByRole('button', { name: 'Restore from Backup' });
  await queueDialogAnswer(host, `${host.dataDir}/zarn_backup_gone.db`);
  await restore.click();
  await expectExplained(page, /^Restore failed: The file is not there any more/, /Backup file does not exist/);
  await queueDialogAnswer(host, writeFile(host, 'notes.db', 'notes, not a database\n'));
  await restore.click();
  await expectExplained(page, /^Restore failed: This file is not a backup of your portfolio\./, /not a SQLite database/);
  await expect(page.getByRole('dialog', { name: 'Restore this backup?' })).toHaveCount(0);
  expect(await calledCommands(host)).not.toContain('restore_database');

  // no price service: nothing listens where the host asks
  await page.getByRole('button', { name: 'Fetch S&P 500 Benchmark Data' }).click();
  await expectExplained(page, /^Failed to fetch benchmark data: The price service could not be reached\. Check the internet connection/, /^Yahoo Finance request failed: /);
  await page.screenshot({ path: screenshotPath('user-words-settings'), fullPage: true });

  // a symbol never imported, offered to the cash-like picker by a holdings list that still shows it
  await page.route('**/ipc/get_portfolio_data', async (route) => {
    const rows = (await (await route.fetch()).json()) as Record<string, unknown>[];
    await route.fulfill({ json: [...rows, { ...rows[0], symbol: 'NEVER', description: 'Never imported', category: '' }] });
  });
  await page.reload();
  await page.getByRole('button', { name: 'Cash-like', exact: true }).click();
  await page.getByRole('button', { name: '+ Add Asset' }).click();
  await page.getByPlaceholder('Search symbols...').fill('NEVER');
  await page.getByPlaceholder('Search symbols...').press('Enter');
  const refused = page.locator('.add-asset-picker__failure');
  // Refused in words before anything is written: the program's text is the sentence.
  await expect(refused).toHaveText(
    'Not added: NEVER is not among the symbols of your portfolio, so it cannot count as cash-like. Import a positions file that holds it, then add it again.',
  );
  await page.screenshot({ path: screenshotPath('user-words-cashlike') });
});

test.describe('a price service that answers with a web page', () => {
  let service: Server;
  let host: TestHost;
  test.beforeEach(async ({ page }) => {
    service = createServer((_, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!DOCTYPE html><html><body>Sign in to the network</body></html>');
    });
    await new Promise<void>((resolve) => service.listen(0, '127.0.0.1', resolve));
    host = await startHost(undefined, `http://127.0.0.1:${(service.address() as AddressInfo).port}`);
    await installBridge(page);
  });
  test.afterEach(async () => {
    await host.stop();
    await new Promise((resolve) => service.close(resolve));
  });

  test('is said to have answered with a web page, not price data', async ({ page }) => {
    await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
    await page.goto(host.url);
    await chooseMyPortfolio(page);
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'Fetch S&P 500 Benchmark Data' }).click();
    await expectExplained(
      page,
      /^Failed to fetch benchmark data: The price service answered with a web page instead of price data\./,
      /^Failed to parse Yahoo Finance response: the answer was a web page, not price data$/,
    );
  });
});

test('Reset All Categories asks first, naming what goes; a template says where it went; an empty amount says why', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await importPositions(page, host);
  await call(host, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Equity', source: 'Portfolio' });
  await page.reload();
  await page.getByRole('button', { name: 'Settings' }).click();

  const reset = page.getByRole('button', { name: 'Reset All Categories' });
  await reset.click();
  const question = page.getByRole('dialog', { name: 'Reset all categories?' });
  await expect(question).toContainText('1 holding loses its category: Equity (1).');
  await page.screenshot({ path: screenshotPath('user-words-reset-question') });
  await page.keyboard.press('Escape');
  await expect(question).toHaveCount(0);
  await callsAnswered(page);
  expect(await calledCommands(host)).not.toContain('reset_categories');
  await reset.click();
  await question.getByRole('button', { name: 'Reset All Categories' }).click();
  await expect(page.getByText(/^Reset the categories of 1 symbol: they are uncategorized until a lookup file or Structure gives them one\.$/)).toBeVisible();

  const saved = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Save a template (yields_template.csv)' }).click();
  await saved;
  await expect(page.getByRole('status').filter({ hasText: 'yields_template.csv' })).toHaveText(
    /^✓ Saved yields_template\.csv to your Downloads folder/,
  );

  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05', source: 'Portfolio' });
  await page.reload();
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const screen = page.locator('.performance-screen');
  await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
  await page.locator('#flow-date').fill('2024-02-01');
  await screen.getByRole('button', { name: 'Save' }).click();
  await expect(screen.locator('#flow-amount-problem')).toHaveText('✗ Enter its amount in dollars, more than 0.');
  await expect(page.locator('#flow-amount')).toBeFocused();
  await expect(page.locator('#flow-date')).toHaveValue('2024-02-01');
  expect(await calledCommands(host)).not.toContain('add_manual_cash_flow');
});

test('an attributed amount cleared in the dialog says why there, and no decision is stored', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'import_transaction_csvs', { csvPaths: [writeFile(host, 'History_for_Account_Z1.csv', historyCsv())] });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Decisions', exact: true }).click();
  await page.getByRole('button', { name: 'Scan transactions' }).click();
  await page.locator('.proposal-card').first().getByRole('button', { name: 'Confirm' }).click();
  const dialog = page.getByRole('dialog', { name: 'Confirm allocation decision' });
  const sale = dialog.getByRole('spinbutton', { name: /^Attributed VTI / });
  await sale.fill('');
  await expect(sale).toHaveAttribute('aria-invalid', 'true');
  await expect(sale).toHaveAccessibleDescription(/^Enter the amount attributed to the VTI sale of \d{4}-\d\d-\d\d: above 0 and at most 2000\.00\.$/);
  await dialog.getByRole('button', { name: 'Confirm decision' }).click();
  await expect(dialog.getByRole('alert')).toHaveText(/^Enter the amount attributed to the VTI sale/);
  await sale.fill('0');
  await expect(sale).toHaveAccessibleDescription(/must be above 0 and at most 2000\.00\.$/);
  await page.screenshot({ path: screenshotPath('user-words-attribution') });
  await callsAnswered(page);
  expect(await calledCommands(host)).not.toContain('confirm_allocation_decision');
  // the command refuses the same, for any other caller
  await expect(
    call(host, 'confirm_allocation_decision', {
      input: { account_id: 'Z1', name: null, notes: null, idle_start: null, idle_end: null, confidence_score: null, confidence_factors_json: null, destination_type: 'security', legs: [{ transaction_id: 1, role: 'source', amount_attributed: 0 }] },
    }),
  ).rejects.toThrow(/must be above 0 and at most 2000\.00\./);
});

test('the labels say what their figures are, and the Markdown report reads as the screen', async ({ page, host }) => {
  // a pending line, everything in one sleeve, two snapshots a range apart
  const positions = `${positionsCsv}\nBrokerage,Pending Activity,,,,-$250.00,,,`;
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positions)] });
  await call(host, 'create_snapshot', { snapshotDate: '2022-03-15', source: 'Portfolio' });
  await call(host, 'update_symbol_category', { symbol: 'VTI', newCategory: 'Equity', source: 'Portfolio' });
  const [first] = await call(host, 'get_sleeves', { source: 'Portfolio' });
  for (const symbol of ['VTI', 'BND']) await call(host, 'add_symbol_to_sleeve', { sleeveId: first!.sleeveId, symbol, source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);

  // one minus sign in the account table
  await page.getByRole('button', { name: 'Portfolio', exact: true }).click();
  await page.locator('.portfolio-holding-header', { hasText: 'BND' }).click();
  const bnd = page.locator('.portfolio-details-table tbody tr').first();
  await expect(bnd.locator('td').nth(5)).toHaveText('−$50.00');
  await expect(bnd.locator('td').nth(6)).toHaveText('−3.33%');

  await page.getByRole('button', { name: 'Structure', exact: true }).click();
  const sleeveRow = page.locator('table.sleeves tr.sleeve-group-start').first();
  // shares of the $4,700 shown: the sleeve's $4,950 and the pending line's −$250
  await expect(sleeveRow.locator('td:nth-child(5)')).toHaveText('105.3%');
  await expect(page.locator('tr.sleeves-total td:nth-child(5)')).toHaveText('105.3%');
  await expect(page.locator('.capital-drop-zone__heading')).toHaveText('Unsleeved Capital: $0.00 (0.0%)');
  await expect(page.locator('.structure-pending-line')).toHaveText(/^Pending activity −\$250\.00 \(−5\.3% of the portfolio\): not yet settled/);
  // the whole history is named by the first snapshot's day
  await expect(page.locator('table.sleeves select option[value="all"]')).toHaveText('Since Mar 15, 2022');
  await sleeveRow.getByRole('button', { name: first!.name, exact: true }).click();
  await expect(page.locator('tr.sleeve-holding-row').first().locator('td:nth-child(5)')).toHaveText(/^\d+\.\d%of sleeve$/);
  await page.screenshot({ path: screenshotPath('user-words-structure'), fullPage: true });

  await page.getByRole('button', { name: 'Categories (Classification)' }).click();
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '⬇ Download as Markdown' }).click();
  const report = readFileSync((await (await download).path())!, 'utf8');
  expect(report).toContain('**Total Portfolio Value:** $4,700.00');
  expect(report).toContain('| Uncategorized | $1,450.00 |');
  expect(report).toContain('| Pending activity | −$250.00 | −5.3% | — |');
  expect(report).not.toContain('__uncategorized__');
  const shares = [...report.matchAll(/^\| [^|]+ \| [^|]+ \| (−?[\d.]+)% \|/gm)].map((m) => Number((m[1] ?? '').replace('−', '-')));
  expect(shares.reduce((a, b) => a + b, 0)).toBeCloseTo(100, 6);

  // the range's own snapshots: one snapshot is named as one; New Positions only lists what is new
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const range = page.locator('.performance-screen').getByLabel('Range');
  await range.selectOption('all');
  await expect(page.locator('.perf-footer')).toHaveText(/^Showing 2 snapshots from 2022-03-15 to \d{4}-\d\d-\d\d$/);
  await range.selectOption('30');
  await expect(page.locator('.perf-footer')).toHaveText(/^Showing 1 snapshot, of \d{4}-\d\d-\d\d$/);
});

test('"New Positions" lists only what was not held at the range\'s start', async ({ page, host }) => {
  const before = [positionsHeader, 'Brokerage,VTI,Vanguard Total Stock Market ETF,10,$250.00,"$2,500.00",+$500.00,+25.00%,"$2,000.00"', 'Brokerage,SPAXX**,HELD IN MONEY MARKET,100,$1.00,$100.00,,,'].join('\n');
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions_before.csv', before)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05', source: 'Portfolio' });
  const after = `${positionsCsv}\nBrokerage,SPAXX**,HELD IN MONEY MARKET,300,$1.00,$300.00,,,`;
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', after)] });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  await page.locator('.performance-screen').getByLabel('Range').selectOption('all');
  const added = page.locator('.perf-grid-2 > div', { has: page.getByRole('heading', { name: /Positions$/ }) }).first();
  await expect(added.getByRole('heading')).toHaveText('New and Increased Positions');
  await expect(added.locator('tbody tr', { hasText: 'BND' }).locator('td').first()).toHaveText('BND · new');
  // VTI was held at the start, with fewer shares
  await expect(added.locator('tbody tr', { hasText: 'VTI' }).locator('td').first()).toHaveText('VTI');
});
