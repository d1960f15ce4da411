import type { ReactNode } from 'react';
import type { RowWindow } from '../../windowing/useRowWindow';

interface Props {
  head: ReactNode;
  children: ReactNode;
  /** The window of a long body, drawn by WindowedTableRows. */
  bodyWindow?: RowWindow<HTMLTableSectionElement>;
}

/** A `zarn-table` inside the framed panel that clips its corners. */
export function FramedTable({ head, children, bodyWindow }: Props) {
  return (
    <div className="perf-frame perf-frame--table">
      <table className="zarn-table">
        <thead>
          <tr>{head}</tr>
        </thead>
        <tbody ref={bodyWindow?.listRef} onFocus={bodyWindow?.onFocus} onBlur={bodyWindow?.onBlur}>
          {children}
        </tbody>
      </table>
    </div>
  );
}
