import type { CashFlow } from '../../records';
import type { RowRange } from '../../windowing/rowWindow';

/** The rows of the flow list one call asks for. */
export const flowPageSize = 100;

/** The first row of each page that holds one of the rows from start to end (one past the last) of a list of count rows. */
export function flowPageOffsets(rows: RowRange, count: number, pageSize: number = flowPageSize): number[] {
  const end = Math.min(rows.end, count);
  const offsets: number[] = [];
  for (let offset = Math.floor(Math.max(0, rows.start) / pageSize) * pageSize; offset < end; offset += pageSize) offsets.push(offset);
  return offsets;
}

export interface FlowPage {
  offset: number;
  /** Undefined while the page is on its way. */
  flows: readonly CashFlow[] | undefined;
}

/** The flow of each row the pages hold; a row of no page read yet has none. */
export function flowAtRow(pages: readonly FlowPage[]): (index: number) => CashFlow | undefined {
  return (index) => {
    const page = pages.find((p) => index >= p.offset && index < p.offset + (p.flows?.length ?? 0));
    return page?.flows?.[index - page.offset];
  };
}
