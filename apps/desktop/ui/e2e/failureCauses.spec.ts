import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test as base, type Locator, type Page } from '@playwright/test';
import { call, chooseMyPortfolio, historyCsv, positionsCsv, writeFile } from './data';
import { calledCommands, installBridge, queueDialogAnswer, screenshotPath, startHost, type TestHost } from './host';

// Each cause of a failure, caused for real through the page's own controls:
// the user's sentence where the control is, and the program's own text folded
// under "What the program said".

/** How the fake price service answers the next request. */
type Answer = 'web page' | 'empty' | 'status 500' | 'cut off' | 'no chart' | 'other symbol' | 'zero close' | 'negative close';

const dayS = 86_400;

function chart(symbol: string, close: number): string {
  const now = Math.floor(Date.now() / 1000);
  const timestamps = [now - 2 * dayS, now - dayS];
  return JSON.stringify({ chart: { result: [{ meta: { symbol }, timestamp: timestamps, indicators: { quote: [{ close: [close, close] }] } }], error: null } });
}

function startPriceService(answer: () => Answer): Promise<Server> {
  const server = createServer((req, res) => {
    const asked = decodeURIComponent(new URL(req.url ?? '/', 'http://127.0.0.1').pathname.split('/').pop() ?? '');
    const json = (body: string) => res.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
    switch (answer()) {
      case 'web page':
        return res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!DOCTYPE html><html><body>Sign in to the network</body></html>');
      case 'empty':
        return json('');
      case 'status 500':
        return res.writeHead(500).end();
      case 'cut off': {
        // A length promised and not sent: the connection closes mid-answer.
        res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': '4096' });
        // Closed once the start is handed to the system: a close before that could
        // drop it, and the program would hear nothing instead of half an answer.
        return void res.write(chart(asked, 100).slice(0, 40), () => res.socket?.destroy());
      }
      case 'no chart':
        return json(JSON.stringify({ finance: { result: null } }));
      case 'other symbol':
        return json(chart('MSFT', 410));
      case 'zero close':
        return json(chart(asked, 0));
      case 'negative close':
        return json(chart(asked, -5));
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/** A host whose price service answers as the test says, with the user's portfolio imported. */
const test = base.extend<{ answer: { next: Answer }; host: TestHost }>({
  answer: async ({}, use) => use({ next: 'web page' }),
  host: async ({ page, answer }, use) => {
    const service = await startPriceService(() => answer.next);
    const host = await startHost(undefined, `http://127.0.0.1:${(service.address() as AddressInfo).port}`);
    await installBridge(page);
    await use(host);
    await host.stop();
    await new Promise((resolve) => service.close(resolve));
  },
});

/** The failure shown at `place`: its sentence, then its fold, closed until opened, holding the program's text. */
async function expectFailure(place: Locator, sentence: RegExp, programText: RegExp): Promise<void> {
  const notice = place.locator('xpath=descendant-or-self::*[contains(concat(" ", @class, " "), " failure-notice ")]');
  await expect(notice.locator('.failure-notice__sentence')).toHaveText(sentence);
  const fold = notice.locator('details.program-text');
  await expect(fold).not.toHaveAttribute('open');
  await fold.locator('summary').click();
  await expect(fold.locator('code')).toHaveText(programText);
}

/** The status line under a Settings button (or under the row of buttons it is in). */
const under = (page: Page, button: string) =>
  page
    .getByRole('button', { name: button })
    .locator('xpath=ancestor-or-self::*[parent::div[contains(@class, "settings-body") or contains(@class, "settings-block")]][1]')
    .locator('xpath=following-sibling::*[1]');

/** An empty SQLite database of no program: the header and an empty first page. */
function emptySqliteFile(path: string): string {
  const page = Buffer.alloc(4096);
  page.write('SQLite format 3\0', 0, 'latin1');
  page.writeUInt16BE(4096, 16);
  page.set([1, 1, 0, 64, 32, 32], 18);
  page.writeUInt32BE(1, 24); // change counter
  page.writeUInt32BE(1, 28); // pages
  page.writeUInt32BE(4, 44); // schema format
  page.writeUInt32BE(1, 56); // UTF-8
  page.writeUInt32BE(1, 92); // valid for change 1
  page.writeUInt32BE(3_040_001, 96);
  page.set([0x0d, 0, 0, 0, 0, 0x10, 0, 0], 100); // an empty table leaf
  writeFileSync(path, page);
  return path;
}

test('each file the user chooses wrongly is said under its button, and a restore is refused before its question', async ({ page, host }) => {
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();

  // Positions: a folder, an empty file, a binary file, a history chosen as the positions file.
  const positions = page.getByRole('button', { name: 'Select & Import CSVs' });
  const folder = join(host.dataDir, 'Exports');
  mkdirSync(folder);
  const binary = join(host.dataDir, 'photo.csv');
  writeFileSync(binary, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0xff, 0xfe]));
  for (const [file, sentence, text] of [
    [folder, /^CSV import failed: That is a folder, not a file\. .*choose the file itself\.$/, /Is a directory/],
    [writeFile(host, 'Portfolio_Positions_empty.csv', ''), /^CSV import failed: No positions could be read: the file is not a positions export/, /^core error: no positions read from the chosen files: Portfolio_Positions_empty\.csv/],
    [binary, /^CSV import failed: No positions could be read/, /photo\.csv/],
    [writeFile(host, 'History_for_Account_Z1.csv', historyCsv()), /^CSV import failed: This is a transaction history, not a positions export\./, /a transaction history/],
  ] as const) {
    await queueDialogAnswer(host, [file]);
    await positions.click();
    await expectFailure(under(page, 'Select & Import CSVs'), sentence, text);
  }
  await queueDialogAnswer(host, [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)]);
  await positions.click();
  await expect(page.getByText(/^✓ Imported 2 symbols/)).toBeVisible();

  // History: a positions file chosen as the history.
  await queueDialogAnswer(host, [writeFile(host, 'History_for_Account_Z2.csv', positionsCsv)]);
  await page.getByRole('button', { name: 'Select & Import Transaction CSVs' }).click();
  await expectFailure(
    under(page, 'Select & Import Transaction CSVs'),
    /^Transaction import failed: No transactions could be read: .*History_for_Account_ files/,
    /^core error: no (transaction history|trades or cash movements) in the chosen files/,
  );

  // Backup into a folder that is gone.
  await queueDialogAnswer(host, join(host.dataDir, 'USB stick'));
  await page.getByRole('button', { name: 'Export Backup...' }).click();
  await expectFailure(under(page, 'Export Backup...'), /^Backup failed: That folder is not there any more\. Choose another folder\.$/, /Directory does not exist/);

  // Restore: the live file, another program's database, a text file; each refused before the question.
  const restore = page.getByRole('button', { name: 'Restore from Backup' });
  for (const [file, sentence, text] of [
    [join(host.dataDir, 'portfolio.db'), /^Restore failed: That is the portfolio the program has open now, not a backup of it\./, /is the live database/],
    [emptySqliteFile(join(host.dataDir, 'notes.db')), /^Restore failed: This file is not a backup of your portfolio\. .*zarn_backup_/, /notes\.db/],
    [writeFile(host, 'zarn_backup_notes.db', 'notes, not a database\n'), /^Restore failed: This file is not a backup of your portfolio\./, /not a SQLite database/],
  ] as const) {
    await queueDialogAnswer(host, file);
    await restore.click();
    await expectFailure(under(page, 'Restore from Backup'), sentence, text);
    await expect(page.getByRole('dialog', { name: 'Restore this backup?' })).toHaveCount(0);
  }
  expect(await calledCommands(host)).not.toContain('restore_database');
  await page.screenshot({ path: screenshotPath('causes-settings'), fullPage: true });
});

test('each answer of the price service that is no price is said under the button that asked', async ({ page, host, answer }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Settings' }).click();
  // The price service: each answer that is no price, said under the benchmark's button.
  const benchmark = page.getByRole('button', { name: 'Fetch S&P 500 Benchmark Data' });
  for (const [next, sentence, text] of [
    ['web page', /The price service answered with a web page instead of price data\./, /the answer was a web page, not price data/],
    ['empty', /The price service answered with .* instead of price data\./, /the answer was empty, not price data/],
    ['status 500', /The price service could not answer \(HTTP 500\)\. Try again later\.$/, /HTTP 500/],
    ['cut off', /The price service's answer was cut off before its end\./, /transfer closed|cut off|partial/i],
    ['no chart', /The price service's answer held no price data\./, /Failed to parse Yahoo Finance response/],
    ['other symbol', /The price service answered with the prices of MSFT instead of \^GSPC, so none was kept\./, /prices of MSFT, not of \^GSPC/],
    ['zero close', /The price service answered a close of 0 for \^GSPC on .*, which cannot be a price, so none was kept\./, /a close of 0 for/],
    ['negative close', /The price service answered a close of -5 for \^GSPC on .*, which cannot be a price/, /a close of -5 for/],
  ] as const) {
    answer.next = next;
    await benchmark.click();
    await expect(benchmark).toHaveText('Fetch S&P 500 Benchmark Data');
    await expectFailure(under(page, 'Fetch S&P 500 Benchmark Data'), new RegExp(`^Failed to fetch benchmark data: ${sentence.source}`), text);
  }
  await page.screenshot({ path: screenshotPath('causes-prices'), fullPage: true });
});

test('a manual flow with a year outside 1900-2100 or a deposit typed negative is refused at its field, and not sent', async ({ page, host }) => {
  await call(host, 'import_fidelity_csvs', { csvPaths: [writeFile(host, 'Portfolio_Positions.csv', positionsCsv)] });
  await call(host, 'create_snapshot', { snapshotDate: '2024-01-05', source: 'Portfolio' });
  await page.goto(host.url);
  await chooseMyPortfolio(page);
  await page.getByRole('button', { name: 'Performance', exact: true }).click();
  const screen = page.locator('.performance-screen');
  await screen.getByRole('button', { name: 'Add Manual Flow' }).click();
  await page.locator('#flow-date').fill('2101-03-01');
  await page.locator('#flow-amount').fill('1500');
  await screen.getByRole('button', { name: 'Save' }).click();
  await expect(page.locator('#flow-date-problem')).toHaveText('✗ Enter a year from 1900 to 2100.');
  await expect(page.locator('#flow-date')).toBeFocused();
  await expect(page.locator('#flow-date')).toHaveAttribute('aria-invalid', 'true');
  await page.locator('#flow-date').fill('2024-02-01');
  await page.locator('#flow-amount').fill('-1500');
  await screen.getByRole('button', { name: 'Save' }).click();
  await expect(page.locator('#flow-amount-problem')).toHaveText(/^✗ A deposit adds money: enter the amount without a minus sign, or choose Withdrawal\.$/);
  await expect(page.locator('#flow-amount')).toBeFocused();
  await page.screenshot({ path: screenshotPath('causes-manual-flow') });
  expect(await calledCommands(host)).not.toContain('add_manual_cash_flow');
});
