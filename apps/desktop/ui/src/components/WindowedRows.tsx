import { Fragment, type Key, type ReactNode } from 'react';
import type { RowWindow } from '../windowing/useRowWindow';

type RowRef = (el: HTMLElement | null) => void;

interface Props<E extends HTMLElement> {
  win: RowWindow<E>;
  row: (index: number, ref: RowRef) => ReactNode;
  /** What tells the rows apart across changes of the list. */
  rowKey: (index: number) => Key;
}

const blank = { padding: 0, border: 0 } as const;

/**
 * The drawn rows of a table body. A left-out run becomes one empty row, or
 * two when that keeps every drawn row on its own odd or even place, so the
 * striped rows stay striped as in the whole list.
 */
export function WindowedTableRows({ win, row, rowKey, columns }: Props<HTMLTableSectionElement> & { columns: number }) {
  let placed = 0;
  return (
    <>
      {win.entries.map((entry) => {
        if (entry.kind === 'row') {
          placed++;
          return <Fragment key={rowKey(entry.index)}>{row(entry.index, win.rowRef(entry.index))}</Fragment>;
        }
        const spaces = entry.next !== null && (entry.next - placed) % 2 === 0 ? 2 : 1;
        placed += spaces;
        return (
          <Fragment key={entry.key}>
            <tr aria-hidden="true" style={{ background: 'transparent', border: 0 }}>
              <td colSpan={columns} style={{ ...blank, height: entry.height }} />
            </tr>
            {spaces === 2 && (
              <tr aria-hidden="true" style={{ background: 'transparent', border: 0 }}>
                <td colSpan={columns} style={blank} />
              </tr>
            )}
          </Fragment>
        );
      })}
    </>
  );
}

/** The drawn cards of a list, inside one box that marks the list's top. */
export function WindowedCards({ win, row, rowKey }: Props<HTMLDivElement>) {
  return (
    <div ref={win.listRef} onFocus={win.onFocus} onBlur={win.onBlur} data-focus-list="">
      {win.entries.map((entry) =>
        entry.kind === 'row' ? (
          <Fragment key={rowKey(entry.index)}>{row(entry.index, win.rowRef(entry.index))}</Fragment>
        ) : (
          <div key={entry.key} aria-hidden="true" style={{ height: entry.height }} />
        ),
      )}
    </div>
  );
}
