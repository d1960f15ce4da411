import type { ReactNode } from 'react';

/** A `zarn-table` inside the framed panel that clips its corners. */
export function FramedTable({ head, children }: { head: ReactNode; children: ReactNode }) {
  return (
    <div className="perf-frame perf-frame--table">
      <table className="zarn-table">
        <thead>
          <tr>{head}</tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}
