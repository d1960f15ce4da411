import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useHostQueries, useHostQuery, useHostRead, useHostWrite } from '../../app/hostHooks';
import { hasBridge } from '../../bridge';
import type {
  CashFlow,
  DataSource,
  FlowPeriod,
  IndexPricePoint,
  ModifiedDietzResult,
  PortfolioChanges,
  PortfolioSymbolRow,
  SnapshotSummary,
  SnapshotsSummary,
} from '../../records';
import { readStored, writeStored } from '../../storage';
import type { RowRange } from '../../windowing/rowWindow';
import { allTimeGainers, noAllTimeGainers, type AllTimeGainers } from './allTime';
import { manualFlowArgs, manualFlowProblem, unlistedFlowMessage, type FlowProblem, type ManualFlowForm } from './cashFlows';
import { flowAtRow, flowPageOffsets, flowPageSize } from './flowPages';
import { compareSnapshotHoldings, emptyHoldingComparison, type HoldingComparison } from './compare';
import { rangeDays, utcDateText, type PerformanceRange } from './range';
import { currentTotals, withTodayEntry } from './totals';
import { parseVisibleLines, visibleLinesKey, type LineKey, type VisibleLines } from './visibleLines';
import { type ActionDialogKind, classifyCommandError, CommandFailure } from '../../errors';

export type GainersSort = 'dollar' | 'percent';

interface ScreenData {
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

interface Options {
  dataSource: DataSource;
  shown: boolean;
  holdings: readonly PortfolioSymbolRow[];
  showActionDialog: (kind: ActionDialogKind) => void;
}

const noBenchmark: IndexPricePoint[] = [];
const noFlowPeriods: FlowPeriod[] = [];

/**
 * The range's figures once every answer they need is in: the history with
 * today's entry, and with two snapshots or more the range's comparison, its
 * first and last snapshots' holdings and the Dietz result; null while one is
 * still on its way. A failed read empties the screen, but for the Dietz
 * result, which is then only missing.
 */
function useRangeData(source: DataSource, range: PerformanceRange, enabled: boolean) {
  const days = rangeDays(range);
  const stored = useHostQuery(source, 'get_portfolio_history', { days }, enabled);
  const summary = useHostQuery(source, 'get_snapshots_summary', {}, enabled);
  const current = useHostQuery(source, 'get_portfolio_data', {}, enabled);
  const ballast = useHostQuery(source, 'list_cashlike_holdings', {}, enabled);
  const today = utcDateText(new Date());
  const history = useMemo(() => {
    if (!stored.isSuccess || !summary.isSuccess || !current.isSuccess || !ballast.isSuccess) return null;
    const totals = currentTotals(Array.isArray(current.data) ? current.data : [], Array.isArray(ballast.data) ? ballast.data.map((h) => h.symbol) : []);
    return withTodayEntry(Array.isArray(stored.data) ? stored.data : [], summary.data, totals, today);
  }, [stored.isSuccess, stored.data, summary.isSuccess, summary.data, current.isSuccess, current.data, ballast.isSuccess, ballast.data, today]);
  const oldest = history && history.length >= 2 ? history[history.length - 1] : undefined;
  const newest = history && history.length >= 2 ? history[0] : undefined;
  const pair = enabled && !!oldest && !!newest;
  const changes = useHostQuery(source, 'get_portfolio_changes', { days }, pair);
  const older = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: oldest?.snapshot_id ?? 0 }, pair);
  const newer = useHostQuery(source, 'get_snapshot_holdings', { snapshotId: newest?.snapshot_id ?? 0 }, pair);
  const dietz = useHostQuery(source, 'get_modified_dietz', { days }, pair);
  const reads = pair ? [stored, summary, current, ballast, changes, older, newer] : [stored, summary, current, ballast];
  const failed = reads.find((q) => q.status === 'error');
  const fetching = [...reads, dietz].some((q) => q.fetchStatus === 'fetching');
  useEffect(() => {
    if (failed) console.error('loadPerformanceData failed', failed.error);
  }, [failed]);
  useEffect(() => {
    if (dietz.error) console.error('Dietz not available:', dietz.error);
  }, [dietz.error]);

  const pairData = useMemo(() => {
    if (!pair || !changes.isSuccess || !older.isSuccess || !newer.isSuccess || !newest) return null;
    const lists = compareSnapshotHoldings(older.data?.holdings ?? [], newer.data?.holdings ?? [], newest.snapshot_date);
    return { comparison: changes.data, lists };
  }, [pair, changes.isSuccess, changes.data, older.isSuccess, older.data, newer.isSuccess, newer.data, newest]);

  const complete = !!history && (!pair || !!pairData);
  return {
    failed: !!failed,
    fetching,
    complete,
    history,
    summary: summary.data ?? null,
    pairData,
    dietz: dietz.status === 'success' ? dietz.data : null,
    dietzSettled: !pair || dietz.status !== 'pending',
  };
}

/**
 * The Performance screen's state and reads. Each range's reads are queries
 * of their own: an earlier range's answer never lands under a later range.
 */
export function usePerformance({ dataSource, shown, holdings, showActionDialog }: Options) {
  const [range, setRangeValue] = useState<PerformanceRange>('all');
  const [chosenSnapshot, setChosenSnapshot] = useState<number | null>(null);
  const [allTime, setAllTime] = useState<AllTimeGainers>(noAllTimeGainers);
  const [gainersSort, setGainersSort] = useState<GainersSort>('dollar');
  const [scrubberOpen, setScrubberOpen] = useState(false);
  const [previewReturn, setPreviewReturn] = useState<number | null>(null);
  const [flowFormOpen, setFlowFormOpen] = useState(false);
  const [flowMessage, setFlowMessage] = useState('');
  // Why the program did not store the last flow, said beside the form.
  const [flowFailure, setFlowFailure] = useState<CommandFailure | null>(null);
  const [visibleLines, setVisibleLines] = useState<VisibleLines>(() => parseVisibleLines(readStored(visibleLinesKey)));
  const read = useHostRead(dataSource);
  const write = useHostWrite(dataSource);

  useEffect(() => writeStored(visibleLinesKey, JSON.stringify(visibleLines)), [visibleLines]);

  useEffect(() => {
    if (holdings.length > 0) setAllTime(allTimeGainers(holdings));
  }, [holdings]);

  const bridge = hasBridge();
  const enabled = shown && bridge;
  const rangeData = useRangeData(dataSource, range, enabled);
  const benchmarkQuery = useHostQuery(dataSource, 'get_benchmark_data_cmd', { indexSymbol: '^GSPC' }, enabled);
  useEffect(() => {
    if (benchmarkQuery.error) console.error('Failed to load benchmark data:', benchmarkQuery.error);
  }, [benchmarkQuery.error]);
  const benchmark = Array.isArray(benchmarkQuery.data) && benchmarkQuery.status === 'success' ? benchmarkQuery.data : noBenchmark;

  // The screen shows a range once all its answers are in; until then the
  // figures drawn before stay (and the gainers mode of the last pair stays
  // through a range of one snapshot).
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

  // A change of source clears what belongs to one database.
  useEffect(() => setChosenSnapshot(null), [dataSource]);

  // Comparing a chosen snapshot with the newest one; also after each reload
  // whose history still holds the chosen snapshot.
  const chosen = chosenSnapshot === null ? undefined : data.history.find((s) => s.snapshot_id === chosenSnapshot);
  const newest = data.history[0];
  const comparing = enabled && !!chosen && !!newest && data.history.length >= 2;
  const chosenOlder = useHostQuery(dataSource, 'get_snapshot_holdings', { snapshotId: chosen?.snapshot_id ?? 0 }, comparing);
  const chosenNewer = useHostQuery(dataSource, 'get_snapshot_holdings', { snapshotId: newest?.snapshot_id ?? 0 }, comparing);
  const chosenChanges = useHostQuery(
    dataSource,
    'get_portfolio_changes_by_id',
    { oldSnapshotId: chosen?.snapshot_id ?? 0, newSnapshotId: newest?.snapshot_id ?? 0 },
    comparing,
  );
  const chosenFailure = [chosenOlder, chosenNewer, chosenChanges].find((q) => q.status === 'error')?.error;
  useEffect(() => {
    if (chosenFailure) console.error('Failed to recalculate performance on dropdown change:', chosenFailure);
  }, [chosenFailure]);
  const chosenPair = useMemo(() => {
    if (!comparing || !chosenOlder.isSuccess || !chosenNewer.isSuccess || !chosenChanges.isSuccess || !newest) return null;
    const lists = compareSnapshotHoldings(chosenOlder.data?.holdings ?? [], chosenNewer.data?.holdings ?? [], newest.snapshot_date);
    return { comparison: chosenChanges.data, lists };
  }, [comparing, chosenOlder.isSuccess, chosenOlder.data, chosenNewer.isSuccess, chosenNewer.data, chosenChanges.isSuccess, chosenChanges.data, newest]);
  const lastChosenRef = useRef<typeof chosenPair>(null);
  if (chosenSnapshot === null) lastChosenRef.current = null;
  else if (chosenPair) lastChosenRef.current = chosenPair;
  const shownPair = chosenSnapshot === null ? null : lastChosenRef.current;
  const screenData = shownPair ? { ...data, ...shownPair } : data;

  const loading = enabled && (rangeData.fetching || !rangeData.complete) && !rangeData.failed;

  // The flow list a page at a time: the pages of the rows its table draws, and
  // the next or the previous page once they come within half a page of it, so
  // that a row scrolled or tabbed into is read before it is drawn.
  const [flowRows, setFlowRows] = useState<RowRange>({ start: 0, end: flowPageSize });
  const showFlowRows = useCallback(
    (rows: RowRange) => setFlowRows((r) => (r.start === rows.start && r.end === rows.end ? r : rows)),
    [],
  );
  const flowCount = screenData.dietz?.flow_count ?? 0;
  const flowDays = screenData.days;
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

  const setRange = useCallback((next: PerformanceRange) => setRangeValue(next), []);
  const toggleLine = useCallback((key: LineKey, on: boolean) => setVisibleLines((v) => ({ ...v, [key]: on })), []);

  // Cash-flow actions. The demo gate keeps the form shut on the demo database;
  // the other writes carry the source and let the program refuse them.
  const failed = useCallback(
    (label: string, error: unknown) => {
      console.error(label, error);
      const kind = classifyCommandError(error);
      if (kind) showActionDialog(kind);
    },
    [showActionDialog],
  );

  // Closing is never gated: a form opened before a switch to Demo still closes.
  const toggleFlowForm = useCallback(() => {
    setFlowMessage('');
    setFlowFailure(null);
    if (flowFormOpen) setFlowFormOpen(false);
    else if (dataSource === 'Demo') showActionDialog('demo_readonly');
    else setFlowFormOpen(true);
  }, [flowFormOpen, dataSource, showActionDialog]);

  const addManualFlow = useCallback(
    /** Resolves with the field the form cannot be saved for, else null. */
    async (form: ManualFlowForm): Promise<FlowProblem | null> => {
      setFlowMessage('');
      setFlowFailure(null);
      const args = manualFlowArgs(form);
      if (!args) return manualFlowProblem(form);
      let added: CashFlow;
      try {
        added = await write('add_manual_cash_flow', args);
      } catch (error) {
        failed('Failed to add flow:', error);
        // a refusal the demo dialog does not explain (a flow already recorded) is said beside the form
        if (!classifyCommandError(error)) setFlowFailure(CommandFailure.of(error));
        return null;
      }
      setFlowFormOpen(false);
      try {
        const dietz = await read('get_modified_dietz', { days: rangeDays(range) });
        setFlowMessage(unlistedFlowMessage(added, dietz));
      } catch (error) {
        failed('Failed to add flow:', error);
        setFlowMessage(`✓ Flow saved for ${added.effective_date}; the flow list could not be read again.`);
      }
      return null;
    },
    [write, read, range, failed],
  );

  // The Dietz result and the flow list are asked again by the write itself.
  const changeFlow = useCallback(
    async (label: string, change: () => Promise<unknown>) => {
      try {
        await change();
      } catch (error) {
        failed(label, error);
      }
    },
    [failed],
  );

  const toggleFlow = useCallback(
    (id: number, included: boolean) => changeFlow('Toggle failed:', () => write('toggle_cash_flow_performance', { id, included: !included })),
    [changeFlow, write],
  );

  const deleteFlow = useCallback((id: number) => changeFlow('Delete failed:', () => write('delete_cash_flow', { id })), [changeFlow, write]);

  return {
    range,
    setRange,
    loading,
    ...screenData,
    flowPeriods: screenData.dietz?.flow_periods ?? noFlowPeriods,
    flowCount,
    flowAt,
    showFlowRows,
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
    flowFormOpen,
    flowMessage,
    flowFailure,
    toggleFlowForm,
    addManualFlow,
    toggleFlow,
    deleteFlow,
    visibleLines,
    toggleLine,
  };
}

export type PerformanceState = ReturnType<typeof usePerformance>;
