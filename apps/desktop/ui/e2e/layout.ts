import type { Page } from '@playwright/test';

// Box checks of whatever a screen shows: no text or child runs past the box
// that holds it, and the items of a row or grid do not overlap. Run in the
// page, so the function uses nothing from outside itself.

/**
 * Faults of the visible page, one line each. `scrollers` are the selectors of
 * boxes meant to scroll sideways or to cut their text with an ellipsis.
 */
export function layoutFaults(scrollers: readonly string[]): string[] {
  const slack = 1;
  const border = 3;
  const faults: string[] = [];
  const skipped = new Set(['CANVAS', 'svg', 'IMG', 'INPUT', 'SELECT', 'TEXTAREA', 'OPTION', 'BR', 'SCRIPT', 'STYLE']);

  const name = (el: Element): string => {
    const parts: string[] = [];
    for (let e: Element | null = el; e && e !== document.body && parts.length < 4; e = e.parentElement) {
      const classes = [...e.classList].slice(0, 2).map((c) => `.${c}`).join('');
      parts.unshift(`${e.tagName.toLowerCase()}${classes}`);
    }
    const text = (el.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40);
    return `${parts.join(' > ')} "${text}"`;
  };

  const shown = (el: Element): el is HTMLElement => {
    if (!(el instanceof HTMLElement) || skipped.has(el.tagName)) return false;
    if (el.closest('svg')) return false;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'contents') return false;
    // Text for screen readers only is clipped to nothing and shows no box.
    if (style.position === 'absolute' && style.clip.startsWith('rect(')) return false;
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };

  const scrollsByDesign = (el: Element) => scrollers.some((s) => el.matches(s));
  const clips = (value: string) => value !== 'visible';
  const inFlow = (el: HTMLElement) => {
    const position = getComputedStyle(el).position;
    return position !== 'absolute' && position !== 'fixed';
  };

  for (const el of document.querySelectorAll('body *')) {
    if (!shown(el)) continue;
    const style = getComputedStyle(el);
    const box = el.getBoundingClientRect();

    // Content wider than its box: overflowing, or cut off by it.
    if (!scrollsByDesign(el) && el.tagName !== 'TABLE' && style.display !== 'inline') {
      if (el.scrollWidth > el.clientWidth + slack) {
        faults.push(`${name(el)}: content ${el.scrollWidth}px wide in a box of ${el.clientWidth}px`);
      } else if (clips(style.overflowY) && el.scrollHeight > el.clientHeight + slack) {
        faults.push(`${name(el)}: content ${el.scrollHeight}px high cut to ${el.clientHeight}px`);
      }
    }

    // A child laid out past its parent's box. Absolutely placed badges are meant
    // to sit anywhere; an inline box's padding may reach above and below its
    // line without taking room, and an inline parent's box is only its lines.
    const parent = el.parentElement;
    if (parent && parent !== document.body && inFlow(el) && shown(parent) && !scrollsByDesign(parent)) {
      if (getComputedStyle(parent).display !== 'inline') {
        const outer = parent.getBoundingClientRect();
        const sideways = Math.max(outer.left - box.left, box.right - outer.right);
        const upright = style.display === 'inline' ? 0 : Math.max(outer.top - box.top, box.bottom - outer.bottom);
        const past = Math.max(sideways, upright);
        if (past > slack) faults.push(`${name(el)}: ${Math.round(past)}px outside ${name(parent)}`);
      }
    }

    // Items of a row or a grid side by side, never one over another; joined
    // buttons share their borders, so an overlap as wide as a border is meant.
    if (/flex|grid/.test(style.display)) {
      const items = [...el.children].filter((c): c is HTMLElement => shown(c) && inFlow(c)).map((c) => ({ c, r: c.getBoundingClientRect() }));
      for (let i = 0; i < items.length; i++) {
        for (let j = i + 1; j < items.length; j++) {
          const a = items[i]!.r;
          const b = items[j]!.r;
          const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
          const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
          if (w > border && h > border) faults.push(`${name(items[i]!.c)} overlaps ${name(items[j]!.c)} by ${Math.round(w)}×${Math.round(h)}px`);
        }
      }
    }
  }
  return faults;
}

/** Boxes that scroll or cut their text on purpose. */
export const intendedScrollers = [
  // the holding's account table scrolls sideways when too wide
  '.portfolio-details-table',
  // one-line descriptions and names end in an ellipsis
  '.description',
  '.change-sleeve-name',
];

/**
 * Boxes whose text holds a figure and runs past them, or is cut by them (an
 * ellipsis too): a figure is never shortened. Words are, where the whole text
 * is at hand as the title or the accessible name of the box or of one around
 * it. A box that scrolls shows the rest.
 */
export function cutFigureFaults(): string[] {
  const slack = 1;
  const faults: string[] = [];
  const scrolls = (overflow: string) => overflow === 'auto' || overflow === 'scroll';
  const words = (text: string) => text.replace(/\s+/g, ' ').trim();
  const atHand = (el: Element, text: string) => {
    for (let e: Element | null = el; e && e !== document.body; e = e.parentElement) {
      const whole = words(`${e.getAttribute('title') ?? ''} ${e.getAttribute('aria-label') ?? ''}`);
      if (whole.includes(text)) return true;
    }
    return false;
  };
  for (const el of document.querySelectorAll<HTMLElement>('body *')) {
    if (el.closest('svg') || el.getClientRects().length === 0) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.display === 'contents' || style.visibility === 'hidden') continue;
    // Text for screen readers only is clipped to nothing on purpose.
    if (style.position === 'absolute' && style.clip.startsWith('rect(')) continue;
    const text = words(el.innerText ?? '');
    if (!/\d/.test(text)) continue;
    const sideways = !scrolls(style.overflowX) && el.scrollWidth > el.clientWidth + slack;
    const upright = style.overflowY !== 'visible' && !scrolls(style.overflowY) && el.scrollHeight > el.clientHeight + slack;
    if ((sideways || upright) && !atHand(el, text)) {
      const classes = [...el.classList].slice(0, 2).map((c) => `.${c}`).join('');
      const size = sideways ? `${el.scrollWidth}px wide in ${el.clientWidth}px` : `${el.scrollHeight}px high in ${el.clientHeight}px`;
      faults.push(`${el.tagName.toLowerCase()}${classes} "${text.slice(0, 60)}": cut, ${size}`);
    }
  }
  return faults;
}

export async function pageLayoutFaults(page: Page): Promise<string[]> {
  return [...(await page.evaluate(layoutFaults, intendedScrollers)), ...(await page.evaluate(cutFigureFaults))];
}
