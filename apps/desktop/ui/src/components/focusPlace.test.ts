// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { holdFocusPlace } from './focusPlace';

// jsdom lays nothing out: every control counts as drawn.
beforeEach(() => {
  vi.spyOn(Element.prototype, 'getClientRects').mockImplementation(() => [new DOMRect(0, 0, 10, 10)] as unknown as DOMRectList);
});
afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

// A list of rows, each with an Edit and a Remove button.
function list(names: string[]): HTMLElement {
  const box = document.createElement('ul');
  box.setAttribute('data-focus-list', '');
  for (const name of names) {
    const row = document.createElement('li');
    row.setAttribute('data-focus-row', '');
    row.dataset.name = name;
    for (const label of ['Edit', 'Remove']) {
      const button = document.createElement('button');
      button.className = label.toLowerCase();
      button.textContent = label;
      row.append(button);
    }
    box.append(row);
  }
  document.body.append(box);
  return box;
}

function removeButton(box: HTMLElement, name: string): HTMLElement {
  const button = box.querySelector<HTMLElement>(`[data-name="${name}"] .remove`);
  if (!button) throw new Error(`no row ${name}`);
  return button;
}

describe('the focus after a row is removed', () => {
  it.each([
    { removed: 'b', focused: 'c', why: 'a middle row: the next one' },
    { removed: 'c', focused: 'b', why: 'the last row: the one before it' },
    { removed: 'a', focused: 'b', why: 'the first row: the next one' },
  ])('$why', async ({ removed, focused }) => {
    const box = list(['a', 'b', 'c']);
    const control = removeButton(box, removed);
    control.focus();
    const refocus = holdFocusPlace(control);
    control.closest('li')?.remove();
    await refocus();
    expect(document.activeElement).toBe(removeButton(box, focused));
  });

  it('stays where it is when it was not lost', async () => {
    const box = list(['a', 'b', 'c']);
    const control = removeButton(box, 'b');
    const refocus = holdFocusPlace(control);
    const elsewhere = removeButton(box, 'a');
    elsewhere.focus();
    control.closest('li')?.remove();
    await refocus();
    expect(document.activeElement).toBe(elsewhere);
  });
});
