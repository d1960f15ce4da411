import { useMemo, useRef } from 'react';
import type { ModifiedDietzResult, PortfolioChanges, SnapshotSummary, SnapshotsSummary } from '../../records';
import { emptyHoldingComparison, type HoldingComparison } from './compare';
import { rangeDays, type PerformanceRange } from './range';
import type { RangeData } from './useRangeData';

export interface ScreenData {
  history: SnapshotSummary[];
  summary: SnapshotsSummary | null;
  comparison: PortfolioChanges | null;
  rangeComparison: PortfolioChanges | null;
  lists: HoldingComparison;
  /** The range's own pair, shown again when the chosen snapshot is dropped. */
  rangeLists: HoldingComparison;
  dietz: ModifiedDietzResult | null;
  /** The day count of the range the Dietz result is of, for its flow list. */
  days: number | null;
}

const noScreenData: ScreenData = {
  history: [],
  summary: null,
  comparison: null,
  rangeComparison: null,
  lists: emptyHoldingComparison,
  rangeLists: emptyHoldingComparison,
  dietz: null,
  days: null,
};

/**
 * What the screen shows of a range: its figures once all its answers are in;
 * until then the figures drawn before stay (and the gainers mode of the last
 * pair stays through a range of one snapshot). A failed read empties it.
 */
export function useShownRange(rangeData: RangeData, range: PerformanceRange): ScreenData {
  const shownRef = useRef<ScreenData>(noScreenData);
  const { failed: rangeFailed, complete, history: rangeHistory, summary: rangeSummary, pairData, dietz } = rangeData;
  const data = useMemo<ScreenData>(() => {
    const before = shownRef.current;
    if (rangeFailed) return noScreenData;
    if (!complete || !rangeHistory) return before;
    const history = rangeHistory;
    const summary = rangeSummary;
    if (pairData) {
      const { comparison, lists } = pairData;
      return { history, summary, comparison, rangeComparison: comparison, lists, rangeLists: lists, dietz, days: rangeDays(range) };
    }
    if (history.length === 1) {
      const lists = { ...emptyHoldingComparison, gainersMode: before.lists.gainersMode };
      return { ...noScreenData, history, summary, lists, rangeLists: lists };
    }
    // A range without snapshots: the figures of the last range must not stay under its label.
    return { ...noScreenData, summary };
  }, [rangeFailed, complete, rangeHistory, rangeSummary, pairData, dietz, range]);
  shownRef.current = data;
  return data;
}
