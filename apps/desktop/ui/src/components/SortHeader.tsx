import type { CSSProperties, ReactNode } from 'react';

export type SortState = 'ascending' | 'descending' | 'none';

interface Props {
  sort: SortState;
  onSort: () => void;
  className?: string;
  title?: string;
  style?: CSSProperties;
  children: ReactNode;
}

/**
 * A column header that sorts: the whole cell takes the click, and a button
 * inside carries the keyboard and the name, the cell the sort state.
 */
export function SortHeader({ sort, onSort, className, title, style, children }: Props) {
  return (
    <th className={className} title={title} style={style} aria-sort={sort} onClick={onSort}>
      <button type="button" className="sort-button">
        {children}
      </button>
    </th>
  );
}
