import { useCallback, useEffect, useState } from 'react';
import { useHostQuery } from '../../app/hostHooks';
import { hasBridge } from '../../bridge';
import type { ActionDialogKind } from '../../errors';
import type { DataSource, FlowPeriod, IndexPricePoint, PortfolioSymbolRow } from '../../records';
import { readStored, writeStored } from '../../storage';
import { allTimeGainers, noAllTimeGainers, type AllTimeGainers } from './allTime';
import { type PerformanceRange } from './range';
import { useCashFlowActions } from './useCashFlowActions';
import { useChosenComparison } from './useChosenComparison';
import { useFlowList } from './useFlowList';
import { useRangeData } from './useRangeData';
import { useShownRange } from './useShownRange';
import { parseVisibleLines, visibleLinesKey, type LineKey, type VisibleLines } from './visibleLines';

export type GainersSort = 'dollar' | 'percent';

interface Options {
  dataSource: DataSource;
  shown: boolean;
  holdings: readonly PortfolioSymbolRow[];
  showActionDialog: (kind: ActionDialogKind) => void;
}

const noBenchmark: IndexPricePoint[] = [];
const noFlowPeriods: FlowPeriod[] = [];

/**
 * The Performance screen's state and reads. Each range's reads are queries
 * of their own: an earlier range's answer never lands under a later range.
 */
export function usePerformance({ dataSource, shown, holdings, showActionDialog }: Options) {
  const [range, setRangeValue] = useState<PerformanceRange>('all');
  const [allTime, setAllTime] = useState<AllTimeGainers>(noAllTimeGainers);
  const [gainersSort, setGainersSort] = useState<GainersSort>('dollar');
  const [scrubberOpen, setScrubberOpen] = useState(false);
  const [previewReturn, setPreviewReturn] = useState<number | null>(null);
  const [visibleLines, setVisibleLines] = useState<VisibleLines>(() => parseVisibleLines(readStored(visibleLinesKey)));

  useEffect(() => writeStored(visibleLinesKey, JSON.stringify(visibleLines)), [visibleLines]);

  useEffect(() => {
    if (holdings.length > 0) setAllTime(allTimeGainers(holdings));
  }, [holdings]);

  const enabled = shown && hasBridge();
  const rangeData = useRangeData(dataSource, range, enabled);
  const benchmarkQuery = useHostQuery(dataSource, 'get_benchmark_data_cmd', { indexSymbol: '^GSPC' }, enabled);
  useEffect(() => {
    if (benchmarkQuery.error) console.error('Failed to load benchmark data:', benchmarkQuery.error);
  }, [benchmarkQuery.error]);
  const benchmark = Array.isArray(benchmarkQuery.data) && benchmarkQuery.status === 'success' ? benchmarkQuery.data : noBenchmark;

  const data = useShownRange(rangeData, range);
  const { chosenSnapshot, setChosenSnapshot, shownPair } = useChosenComparison(dataSource, data.history, enabled);
  const screenData = shownPair ? { ...data, ...shownPair } : data;
  const loading = enabled && (rangeData.fetching || !rangeData.complete) && !rangeData.failed;
  const flowList = useFlowList(dataSource, screenData.dietz, screenData.days, enabled);
  const flowActions = useCashFlowActions(dataSource, range, showActionDialog);

  const setRange = useCallback((next: PerformanceRange) => setRangeValue(next), []);
  const toggleLine = useCallback((key: LineKey, on: boolean) => setVisibleLines((v) => ({ ...v, [key]: on })), []);

  return {
    range,
    setRange,
    loading,
    ...screenData,
    flowPeriods: screenData.dietz?.flow_periods ?? noFlowPeriods,
    ...flowList,
    benchmark,
    chosenSnapshot,
    setChosenSnapshot,
    allTime,
    gainersSort,
    setGainersSort,
    scrubberOpen,
    setScrubberOpen,
    previewReturn,
    setPreviewReturn,
    ...flowActions,
    visibleLines,
    toggleLine,
  };
}

export type PerformanceState = ReturnType<typeof usePerformance>;
