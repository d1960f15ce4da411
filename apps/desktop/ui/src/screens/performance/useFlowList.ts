import { useCallback, useMemo, useState } from 'react';
import { useHostQueries } from '../../app/hostHooks';
import type { DataSource, ModifiedDietzResult } from '../../records';
import type { RowRange } from '../../windowing/rowWindow';
import { flowAtRow, flowPageOffsets, flowPageSize } from './flowPages';

/**
 * The Dietz result's flow list a page at a time: the pages of the rows its
 * table draws, and the next or the previous page once they come within half
 * a page of it, so that a row scrolled or tabbed into is read before it is drawn.
 */
export function useFlowList(dataSource: DataSource, dietz: ModifiedDietzResult | null, flowDays: number | null, enabled: boolean) {
  const [flowRows, setFlowRows] = useState<RowRange>({ start: 0, end: flowPageSize });
  const showFlowRows = useCallback(
    (rows: RowRange) => setFlowRows((r) => (r.start === rows.start && r.end === rows.end ? r : rows)),
    [],
  );
  const flowCount = dietz?.flow_count ?? 0;
  const flowPageArgs = useMemo(
    () =>
      flowPageOffsets({ start: flowRows.start - flowPageSize / 2, end: flowRows.end + flowPageSize / 2 }, flowCount).map((offset) => ({
        days: flowDays,
        offset,
        limit: flowPageSize,
      })),
    [flowRows, flowCount, flowDays],
  );
  const flowPages = useHostQueries(dataSource, 'get_modified_dietz_flows', flowPageArgs, enabled && flowCount > 0);
  const flowAt = flowAtRow(flowPageArgs.map((args, i) => ({ offset: args.offset, flows: flowPages[i]?.data })));

  return { flowCount, flowAt, showFlowRows };
}
