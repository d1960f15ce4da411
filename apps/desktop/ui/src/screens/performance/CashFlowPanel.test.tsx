// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CashFlow } from '../../records';
import { CashFlowPanel } from './CashFlowPanel';

const flows: CashFlow[] = Array.from({ length: 100 }, (_, i) => ({
  id: 5000 + i,
  effective_date: '2024-01-01',
  amount: 100 + i,
  flow_type: 'deposit',
  status: 'posted',
  included_in_performance: true,
  description: `flow ${i}`,
  account_id: null,
  source: 'manual',
}));

// No layout in jsdom: the table body says where it stands, rows keep their estimated height.
let bodyTop = 0;
function scrollTo(y: number) {
  bodyTop = -y;
  act(() => {
    window.dispatchEvent(new Event('scroll'));
  });
}

beforeEach(() => {
  bodyTop = 0;
  vi.spyOn(HTMLTableSectionElement.prototype, 'getBoundingClientRect').mockImplementation(() => new DOMRect(0, bodyTop, 800, 0));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// The list's rows as the screen holds them: the first pages only, the rest on their way.
const renderPanel = (loaded = flows.length, onRowsShown: (rows: { start: number; end: number }) => void = () => {}) =>
  render(
    <CashFlowPanel
      flowCount={flows.length}
      flowAt={(i) => (i < loaded ? flows[i] : undefined)}
      onRowsShown={onRowsShown}
      formOpen={false}
      message=""
      failure={null}
      onToggleForm={() => {}}
      onSave={async () => null}
      onToggleFlow={() => {}}
      onDelete={async () => {}}
      onImportTransactions={() => {}}
    />,
  );

/** The drawn flows by their number, and whether each sits on the odd or even place of its index. */
function drawn(container: HTMLElement): { indexes: number[]; stripesKept: boolean } {
  const rows = [...container.querySelectorAll('tbody tr')];
  const indexes: number[] = [];
  let stripesKept = true;
  rows.forEach((tr, place) => {
    const text = tr.querySelector('.perf-flow-desc-cell')?.textContent;
    if (!text) return;
    const index = Number(text.replace('flow ', ''));
    indexes.push(index);
    if (place % 2 !== index % 2) stripesKept = false;
  });
  return { indexes, stripesKept };
}

// Drawing a hundred table rows in jsdom takes seconds on a busy machine.
describe('flow table window', { timeout: 20_000 }, () => {
  it('draws a few rows at a time and reaches every row in list order by scrolling', () => {
    const { container } = renderPanel();
    const seen = new Set<number>();
    // Steps shorter than a window, the last at the list's end.
    for (const y of [0, 1400, 2800, flows.length * 41]) {
      scrollTo(y);
      const { indexes, stripesKept } = drawn(container);
      expect(indexes.length).toBeLessThan(60);
      expect(indexes).toEqual(indexes.map((_, k) => (indexes[0] as number) + k));
      expect(stripesKept).toBe(true);
      indexes.forEach((i) => seen.add(i));
    }
    expect(seen.size).toBe(flows.length);
  });

  it('tells the screen the rows it draws and holds a place for a row not yet read', () => {
    const shown: { start: number; end: number }[] = [];
    const { container } = renderPanel(40, (rows) => void shown.push(rows));
    expect(shown.at(-1)?.start).toBe(0);
    scrollTo(80 * 41);
    const last = shown.at(-1);
    expect(last && last.start <= 80 && last.end > 80).toBe(true);
    expect(drawn(container).indexes).toEqual([]);
    expect(container.querySelectorAll('tbody tr.perf-flow--pending').length).toBe((last?.end ?? 0) - (last?.start ?? 0));
  });

  it('keeps the focused row drawn while it is scrolled out of view', () => {
    const { container } = renderPanel();
    scrollTo(80 * 41);
    const box = container.querySelectorAll<HTMLInputElement>('tbody input[type=checkbox]')[5] as HTMLInputElement;
    act(() => box.focus());
    scrollTo(0);
    expect(document.activeElement).toBe(box);
    expect(box.isConnected).toBe(true);
    const { indexes, stripesKept } = drawn(container);
    expect(indexes.slice(-1)[0]).toBeGreaterThan(70);
    expect(stripesKept).toBe(true);
    act(() => box.blur());
    expect(drawn(container).indexes.every((i) => i < 60)).toBe(true);
  });
});
