import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { holdFocusPlace } from './focusPlace';

const tabbable = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

// Open dialogs, the latest last: only the one on top answers the keyboard.
const openDialogs: HTMLElement[] = [];

function tabbablesIn(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(tabbable)].filter((el) => el.getClientRects().length > 0);
}

/** Tab and Shift+Tab go round the box's controls and never reach the page behind. */
function keepTabInside(box: HTMLElement, e: KeyboardEvent) {
  const items = tabbablesIn(box);
  const first = items[0];
  const last = items[items.length - 1];
  const active = document.activeElement;
  if (!first || !last) {
    e.preventDefault();
    box.focus();
  } else if (e.shiftKey && (active === first || active === box || !box.contains(active))) {
    e.preventDefault();
    last.focus();
  } else if (!e.shiftKey && (active === last || !box.contains(active))) {
    e.preventDefault();
    first.focus();
  }
}

/**
 * Makes a dialog modal for the keyboard: it takes the focus when it opens
 * (a field marked autoFocus keeps it), keeps Tab inside, closes on Escape and
 * gives the focus back to what opened it, or to its like in the next row when
 * the dialog's action removed it, else to what `focusAfter` names.
 */
export function useDialogFocus(boxRef: RefObject<HTMLElement | null>, onClose: () => void, focusAfter?: () => HTMLElement | null) {
  // Read while rendering, before a field inside the dialog takes the focus.
  const [backToOpener] = useState(() =>
    document.activeElement instanceof HTMLElement ? holdFocusPlace(document.activeElement, focusAfter) : null,
  );
  const close = useRef(onClose);
  useLayoutEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    openDialogs.push(box);
    if (!box.contains(document.activeElement)) box.focus();

    const onKey = (e: KeyboardEvent) => {
      if (openDialogs[openDialogs.length - 1] !== box) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        close.current();
      } else if (e.key === 'Tab') {
        keepTabInside(box, e);
      }
    };
    // A focus that lands behind the dialog (a click on the backdrop) comes back to it.
    const onFocusIn = (e: FocusEvent) => {
      if (openDialogs[openDialogs.length - 1] === box && e.target instanceof Node && !box.contains(e.target)) box.focus();
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('focusin', onFocusIn);
      openDialogs.splice(openDialogs.indexOf(box), 1);
      // After the key that closed the dialog is done (an Enter pressed in a
      // field would otherwise go on to press the opener and open it again) and
      // after the page has drawn what the dialog did. A box still in the page
      // was not closed (a development re-run of effects).
      if (backToOpener) void backToOpener();
    };
  }, [boxRef, backToOpener]);
}
