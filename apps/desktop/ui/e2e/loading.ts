import { expect, type Page } from '@playwright/test';
import { loadingFigure } from '../src/screens/decisions/ledger';
import { calledCommands, callsAnswered, type TestHost } from './host';
import { chartDrawn } from './pixels';

// What the page shows while a read is on its way, and waits for its end.

/** A part marked busy, a "Loading …" line in place of what comes, a figure still to come. */
function loadingSigns(page: Page) {
  return page
    .locator('[aria-busy="true"]')
    .or(page.getByText(/^Loading\b/))
    .or(page.getByText(loadingFigure, { exact: true }))
    .filter({ visible: true });
}

/**
 * Waits until nothing on the open screen is loading any more: no sign of a
 * read on its way, no call of the page unanswered, and each chart drawn and
 * standing still. The caller waits first for the screen's own content, so
 * that its reads have begun.
 */
export async function screenLoaded(page: Page, screen: string): Promise<void> {
  await expect(loadingSigns(page), `${screen}: still loading`).toHaveCount(0);
  await callsAnswered(page);
  for (const chart of await page.locator('canvas').filter({ visible: true }).all()) await chartDrawn(chart);
}

/**
 * Waits until the page has asked for each of `commands` and has had every
 * answer it waits for: a call the page makes after this is the test's doing.
 */
export async function askedAndAnswered(page: Page, host: TestHost, commands: readonly string[]): Promise<void> {
  await expect
    .poll(async () => {
      const called = new Set(await calledCommands(host));
      return commands.filter((c) => !called.has(c));
    }, { message: 'commands the page has not asked for yet' })
    .toEqual([]);
  await callsAnswered(page);
}
