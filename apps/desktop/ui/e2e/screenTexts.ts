import { expect, type Locator, type Page } from '@playwright/test';
import { screenName, type TabId } from '../src/tabs';

// What every screen says, read as a user reads it, so that two moments of
// the page (after a write, after a reload) can be compared screen by screen.

/**
 * One view of a screen: the screen's own, or one of its sub-views, opened by
 * its button where the screen has drawn it (a screen without data has none).
 */
export interface ScreenView {
  name: string;
  tab: TabId;
  button?: (page: Page) => Locator;
}

const tabView = (tab: TabId): ScreenView => ({ name: screenName(tab), tab });
const subView = (tab: TabId, name: string, button: (page: Page) => Locator): ScreenView => ({ name: `${screenName(tab)}: ${name}`, tab, button });
const structureView = (label: string) => subView('structure', label, (page) => page.getByRole('button', { name: label, exact: true }));
const inboxTab = (n: number, label: string) => subView('decisions', label, (page) => page.locator('.proposal-inbox .inbox-tabs .tab').nth(n));

/** Every screen, each of its views in turn; the inbox's proposals are left out (below). */
export const everyScreenView: readonly ScreenView[] = [
  tabView('portfolio'),
  structureView('Sleeves (Intent)'),
  structureView('Sleeves (Flow)'),
  structureView('Categories (Classification)'),
  tabView('performance'),
  inboxTab(1, 'confirmed decisions'),
  inboxTab(2, 'dismissed decisions'),
  tabView('categories'),
  tabView('yields'),
  tabView('cashLike'),
  tabView('settings'),
];

/**
 * The outcome lines of the user's last action: they say what the action
 * did, and a reload rightly forgets them.
 */
const actionOutcomes = [
  '.action-status',
  '.action-message',
  '.onboarding-step-status',
  '.text-size-status',
  '.file-needs-saved',
  '.add-asset-picker__failure',
  // The last scan's proposals are the user's list to work through, held by
  // the page until a reload: only the stored decisions are compared.
  '.proposal-inbox .inbox-tabs .tab:first-child .inbox-count',
].join(', ');

/** Opens a screen by its tab (Settings by the header's button) and waits until it names itself. */
export async function openScreen(page: Page, tab: TabId): Promise<void> {
  const name = screenName(tab);
  await page.locator('nav.tabs, header.header').getByRole('button', { name, exact: true }).click();
  await expect(page.locator('main.app-screen > h2.visually-hidden')).toHaveText(`${name} screen`);
}

/**
 * The open screen's text, once nothing the page asked for is on its way and
 * two drawn frames show the same: its visible text lines and the values of
 * its fields, without the outcome lines of the last action and with the
 * wall-clock times of price refreshes masked.
 */
export async function settledScreenText(page: Page): Promise<string> {
  let last: string | null = null;
  for (;;) {
    await page.waitForFunction(() => (document.documentElement.dataset.callsInFlight ?? '0') === '0');
    const { text, quiet } = await page.evaluate(readAfterTwoFrames, actionOutcomes);
    if (quiet && text === last) return text;
    last = text;
  }
}

/** Every view's settled text, by its name, visited in the order above. */
export async function everyScreenText(page: Page): Promise<Record<string, string>> {
  const texts: Record<string, string> = {};
  for (const view of everyScreenView) {
    await openScreen(page, view.tab);
    if (view.button) {
      await settledScreenText(page);
      const button = view.button(page);
      if ((await button.count()) === 0) continue;
      await button.click();
    }
    texts[view.name] = await settledScreenText(page);
  }
  return texts;
}

// Runs in the page: it may use nothing from this module.
async function readAfterTwoFrames(skipped: string): Promise<{ text: string; quiet: boolean }> {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  await frame();
  await frame();
  const main = document.querySelector('main.app-screen');
  if (!main) return { text: '', quiet: false };
  const lines: string[] = [];
  // A skipped or unseen element is left out with all it holds.
  const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, (node) =>
    node instanceof Element && (node.matches(skipped) || !node.checkVisibility()) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  );
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node instanceof HTMLInputElement || node instanceof HTMLSelectElement || node instanceof HTMLTextAreaElement) {
      const name = node.getAttribute('aria-label') ?? (node.name || node.id);
      const checkable = node instanceof HTMLInputElement && (node.type === 'checkbox' || node.type === 'radio');
      lines.push(`[${name}: ${node instanceof HTMLInputElement && checkable ? String(node.checked) : node.value}]`);
    } else if (node.nodeType === Node.TEXT_NODE) {
      const text = (node.textContent ?? '').replace(/\s+/g, ' ').trim();
      if (text !== '') lines.push(text.replace(/^Prices updated: .*/, 'Prices updated: (time)'));
    }
  }
  const quiet = (document.documentElement.dataset.callsInFlight ?? '0') === '0';
  return { text: lines.join('\n'), quiet };
}
