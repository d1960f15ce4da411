// Where the focus goes when an action removes the control that held it: the
// user's place in the list, never the page body. Rows and lists say what they
// are with data-focus-row and data-focus-list.

const tabbable = 'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

const controlsOf = (box: Element): HTMLElement[] =>
  [...box.querySelectorAll<HTMLElement>(tabbable)].filter((el) => !el.hasAttribute('disabled') && el.getClientRects().length > 0);

/** What a control is, to find its like in another row: its class and its text. */
interface Like {
  kind: string;
  label: string;
}

function focusInto(box: HTMLElement, slot: number, like: Like): boolean {
  const controls = controlsOf(box);
  const target =
    controls.find((c) => c.className === like.kind && c.textContent === like.label) ??
    controls.find((c) => c.textContent === like.label) ??
    controls[slot] ??
    controls[0];
  if (target) {
    target.focus();
    return true;
  }
  // A control named as the place is focused as it is, and stays in the Tab order.
  if (!box.matches(tabbable) && !box.hasAttribute('tabindex')) box.tabIndex = -1;
  box.focus();
  return document.activeElement === box;
}

const lost = () => document.activeElement === null || document.activeElement === document.body;

/** Waits until the page has drawn what the last state change asked for. */
const afterDraw = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/** The tab of the screen shown: where the focus goes when a control that opened another screen is gone. */
export const shownTab = () => document.querySelector<HTMLElement>('nav.tabs .tab.active');

/** Once the page has drawn, puts a focus that was lost on what `find` names. */
export async function refocusWhenLost(find: () => HTMLElement | null): Promise<void> {
  await afterDraw();
  if (lost()) find()?.focus();
}

/**
 * Notes the place of `control` before an action; the function returned, called
 * once the action is done, puts the focus back if it was lost: on the control
 * itself while it is still there, else on its like in the next row (the
 * previous one after the last), else on the list, else on `fallback`, else
 * on the first control of the closest box around it that is still there.
 */
export function holdFocusPlace(control: HTMLElement, fallback?: () => HTMLElement | null): () => Promise<void> {
  const row = control.closest<HTMLElement>('[data-focus-row]');
  const list = control.closest<HTMLElement>('[data-focus-list]');
  const rows = list ? [...list.querySelectorAll<HTMLElement>('[data-focus-row]')] : row ? [row] : [];
  const at = row ? rows.indexOf(row) : -1;
  const slot = row ? controlsOf(row).indexOf(control) : 0;
  const like = { kind: control.className, label: control.textContent ?? '' };
  const neighbours = at < 0 ? [] : [...rows.slice(at + 1), ...rows.slice(0, at).reverse()];
  const ancestors: HTMLElement[] = [];
  for (let box = control.parentElement; box && box !== document.body; box = box.parentElement) ancestors.push(box);
  return async () => {
    await afterDraw();
    if (!lost()) return;
    if (control.isConnected) {
      control.focus();
      return;
    }
    for (const r of neighbours) if (r.isConnected && focusInto(r, slot, like)) return;
    if (list?.isConnected) {
      // Rows drawn anew: the one now in the removed row's place, else the last.
      const now = [...list.querySelectorAll<HTMLElement>('[data-focus-row]')];
      const place = now[Math.min(at, now.length - 1)];
      if (place && focusInto(place, slot, like)) return;
      if (focusInto(list, slot, like)) return;
    }
    const other = fallback?.();
    if (other?.isConnected && focusInto(other, 0, { kind: '', label: '' })) return;
    for (const box of ancestors) {
      const first = box.isConnected ? controlsOf(box)[0] : undefined;
      if (first) {
        first.focus();
        return;
      }
    }
  };
}
