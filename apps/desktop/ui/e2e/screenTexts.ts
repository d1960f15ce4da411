import { expect, type Page } from '@playwright/test';
import { screenName, type TabId } from '../src/tabs';

// What every screen says, read as a user reads it, so that two moments of
// the page (after a write, after a reload) can be compared screen by screen.

/**
 * One view of a screen: the screen's own, or one of its sub-views, opened by
 * the button of `selector` whose text starts with `label` where the screen
 * has drawn it (a screen without data has none).
 */
interface ScreenView {
  name: string;
  tabLabel: string;
  heading: string;
  sub?: { selector: string; label: string };
}

const tabView = (tab: TabId): ScreenView => ({ name: screenName(tab), tabLabel: screenName(tab), heading: `${screenName(tab)} screen` });
const subView = (tab: TabId, selector: string, label: string, name = label): ScreenView => ({
  ...tabView(tab),
  name: `${screenName(tab)}: ${name}`,
  sub: { selector, label },
});

/** Every screen, each of its views in turn; the inbox's proposals are left out (below). */
const everyScreenView: readonly ScreenView[] = [
  tabView('portfolio'),
  subView('portfolio', '.portfolio-holding-item:first-child .portfolio-holding-header[aria-expanded]', '', 'the first holding unfolded'),
  subView('structure', '.structure-header-left button', 'Sleeves (Intent)'),
  subView('structure', '.structure-header-left button', 'Sleeves (Flow)'),
  subView('structure', '.structure-header-left button', 'Categories (Classification)'),
  tabView('performance'),
  subView('decisions', '.proposal-inbox .inbox-tabs .tab', 'Decisions'),
  subView('decisions', '.proposal-inbox .inbox-tabs .tab', 'Dismissed'),
  tabView('categories'),
  tabView('yields'),
  tabView('cashLike'),
  tabView('settings'),
];

/**
 * What a reload rightly forgets: the outcome lines of the user's last action,
 * which say what it did, and the hint shown where the pointer or the focus
 * was left.
 */
const notCompared = [
  '[role="tooltip"]',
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
  await page.locator('nav.tabs, header.header').getByRole('button', { name: screenName(tab), exact: true }).click();
  await expect(page.locator('main.app-screen > h2.visually-hidden')).toHaveText(`${screenName(tab)} screen`);
}

/**
 * Every view's text, by its name: each view opened by its button in turn,
 * and read once it shows, nothing the page asked for is on its way and two
 * drawn frames in a row show the same. The text is the view's visible text
 * lines and the values of its fields, without what a reload rightly forgets
 * (above) and with the wall-clock times of price refreshes masked. The walk
 * runs in the page, one call for all views, to keep it quick.
 */
export function everyScreenText(page: Page): Promise<Record<string, string>> {
  return page.evaluate(walkInPage, { views: everyScreenView, skipped: notCompared });
}

// Runs in the page: it may use nothing from this module.
async function walkInPage({ views, skipped }: { views: readonly ScreenView[]; skipped: string }): Promise<Record<string, string>> {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  // A sub-view's button may add a count to its label; a tab's is its whole text.
  const buttonOf = (selector: string, label: string, exact = false) =>
    [...document.querySelectorAll<HTMLElement>(selector)].find((b) => {
      const text = (b.textContent ?? '').trim();
      return exact ? text === label : text.startsWith(label);
    });
  const read = (main: Element) => {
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
    return lines.join('\n');
  };
  const settled = async (heading: string) => {
    let last: string | null = null;
    for (;;) {
      await frame();
      await frame();
      const main = document.querySelector('main.app-screen');
      const quiet = (document.documentElement.dataset.callsInFlight ?? '0') === '0';
      if (!main || main.querySelector(':scope > h2.visually-hidden')?.textContent !== heading || !quiet) {
        last = null;
        continue;
      }
      const text = read(main);
      if (text === last) return text;
      last = text;
    }
  };
  const texts: Record<string, string> = {};
  for (const view of views) {
    // The page may not have drawn its tabs yet (just after a reload).
    let tab = buttonOf('nav.tabs button, header.header button', view.tabLabel, true);
    while (!tab) {
      await frame();
      tab = buttonOf('nav.tabs button, header.header button', view.tabLabel, true);
    }
    tab.click();
    if (view.sub) {
      await settled(view.heading);
      const button = buttonOf(view.sub.selector, view.sub.label);
      if (!button) continue;
      // An unfolded row stays so: a second click would fold it.
      if (button.getAttribute('aria-expanded') !== 'true') button.click();
    }
    texts[view.name] = await settled(view.heading);
  }
  return texts;
}
