import { useCallback, useEffect, useRef, useState } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { hasBridge } from '../bridge';
import { classifyCommandError, errorText, type ActionDialogKind } from '../errors';
import type {
  CashFlow,
  DataSource,
  IndexPricePoint,
  ModifiedDietzResult,
  PortfolioChanges,
  PortfolioSymbolRow,
  SnapshotSummary,
  SnapshotsSummary,
} from '../records';
import { readStored, writeStored } from '../storage';
import { allTimeGainers, noAllTimeGainers, type AllTimeGainers } from './allTime';
import { flowNotSavedText, manualFlowArgs, unlistedFlowMessage, type ManualFlowForm } from './cashFlows';
import { compareSnapshotHoldings, emptyHoldingComparison, type HoldingComparison } from './compare';
import { rangeDays, utcDateText, type PerformanceRange } from './range';
import { currentTotals, withTodayEntry } from './totals';
import { parseVisibleLines, visibleLinesKey, type LineKey, type VisibleLines } from './visibleLines';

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
}

const noScreenData: ScreenData = {
  history: [],
  summary: null,
  comparison: null,
  rangeComparison: null,
  lists: emptyHoldingComparison,
  rangeLists: emptyHoldingComparison,
  dietz: null,
};

interface Options {
  session: SessionRef;
  dataSource: DataSource;
  shown: boolean;
  holdings: readonly PortfolioSymbolRow[];
  cashLikeInclusions: readonly string[];
  showActionDialog: (kind: ActionDialogKind) => void;
}

/**
 * The Performance screen's state and loads. Call it after the shell's
 * source-change effect: its own effects then start on the new source.
 */
export function usePerformance({ session, dataSource, shown, holdings, cashLikeInclusions, showActionDialog }: Options) {
  const [range, setRangeValue] = useState<PerformanceRange>('all');
  const [data, setData] = useState<ScreenData>(noScreenData);
  const [loading, setLoading] = useState(false);
  const [benchmark, setBenchmark] = useState<IndexPricePoint[]>([]);
  const [chosenSnapshot, setChosenSnapshot] = useState<number | null>(null);
  const [allTime, setAllTime] = useState<AllTimeGainers>(noAllTimeGainers);
  const [gainersSort, setGainersSort] = useState<GainersSort>('dollar');
  const [scrubberOpen, setScrubberOpen] = useState(false);
  const [previewReturn, setPreviewReturn] = useState<number | null>(null);
  const [flowFormOpen, setFlowFormOpen] = useState(false);
  const [flowMessage, setFlowMessage] = useState('');
  const [visibleLines, setVisibleLines] = useState<VisibleLines>(() => parseVisibleLines(readStored(visibleLinesKey)));

  const cashLikeRef = useRef(cashLikeInclusions);
  cashLikeRef.current = cashLikeInclusions;
  const rangeRef = useRef(range);
  rangeRef.current = range;
  const latestLoad = useRef(0);

  useEffect(() => writeStored(visibleLinesKey, JSON.stringify(visibleLines)), [visibleLines]);

  useEffect(() => {
    if (holdings.length > 0) setAllTime(allTimeGainers(holdings));
  }, [holdings]);

  const loadPerformanceData = useCallback(
    async (forRange: PerformanceRange) => {
      if (!hasBridge()) {
        setLoading(false);
        return;
      }
      const { call, live: sourceLive } = beginLoad(session);
      // Only the latest load may draw: an earlier range's answers can come
      // back after a later one's.
      const load = ++latestLoad.current;
      const live = () => sourceLive() && load === latestLoad.current;
      setLoading(true);
      const days = rangeDays(forRange);
      try {
        const stored = await call('get_portfolio_history', { days });
        const summary = await call('get_snapshots_summary', {});
        const current = await call('get_portfolio_data', {});
        if (!live()) return;
        const totals = currentTotals(Array.isArray(current) ? current : [], cashLikeRef.current);
        const history = withTodayEntry(Array.isArray(stored) ? stored : [], summary, totals, utcDateText(new Date()));
        const oldest = history[history.length - 1];
        const newest = history[0];
        if (history.length >= 2 && oldest && newest) {
          const rangeComparison = await call('get_portfolio_changes', { days });
          const older = await call('get_snapshot_holdings', { snapshotId: oldest.snapshot_id });
          const newer = await call('get_snapshot_holdings', { snapshotId: newest.snapshot_id });
          if (!live()) return;
          const lists = compareSnapshotHoldings(older?.holdings ?? [], newer?.holdings ?? [], newest.snapshot_date);
          setData((d) => ({ ...d, history, summary, comparison: rangeComparison, rangeComparison, lists, rangeLists: lists }));
          try {
            const dietz = await call('get_modified_dietz', { days });
            if (live()) setData((d) => ({ ...d, dietz }));
          } catch (error) {
            console.error('Dietz not available:', error);
            if (live()) setData((d) => ({ ...d, dietz: null }));
          }
        } else if (history.length === 1) {
          // The gainers mode of the last pair stays as it was.
          setData((d) => {
            const lists = { ...emptyHoldingComparison, gainersMode: d.lists.gainersMode };
            return { ...noScreenData, history, summary, lists, rangeLists: lists };
          });
        } else {
          // A range without snapshots: the figures of the last range must not stay under its label.
          setData({ ...noScreenData, summary });
        }
      } catch (error) {
        console.error('loadPerformanceData failed', error);
        if (live()) setData(noScreenData);
      } finally {
        if (load === latestLoad.current) setLoading(false);
      }
    },
    [session],
  );

  /** After an import: the screen's data again for the range on screen. */
  const reloadPerformance = useCallback(() => loadPerformanceData(rangeRef.current), [loadPerformanceData]);

  const loadBenchmarkData = useCallback(async () => {
    if (!hasBridge()) {
      setBenchmark([]);
      return;
    }
    const { call, live } = beginLoad(session);
    try {
      const series = await call('get_benchmark_data_cmd', { indexSymbol: '^GSPC' });
      if (live()) setBenchmark(Array.isArray(series) ? series : []);
    } catch (error) {
      console.error('Failed to load benchmark data:', error);
      if (live()) setBenchmark([]);
    }
  }, [session]);

  /** After a cash-flow change only the Dietz result (and its flows) is read again. */
  const reloadDietz = useCallback(async () => {
    const { call, live } = beginLoad(session);
    const dietz = await call('get_modified_dietz', { days: rangeDays(rangeRef.current) });
    if (live()) setData((d) => ({ ...d, dietz }));
    return dietz;
  }, [session]);

  // A change of source clears what belongs to one database.
  useEffect(() => {
    setChosenSnapshot(null);
    setData(noScreenData);
    setBenchmark([]);
  }, [dataSource]);

  const bridge = hasBridge();
  useEffect(() => {
    if (!shown || !bridge) return;
    void loadPerformanceData(rangeRef.current);
    void loadBenchmarkData();
  }, [shown, bridge, range, dataSource, loadPerformanceData, loadBenchmarkData]);

  // Comparing a chosen snapshot with the newest one; also after each reload
  // whose history still holds the chosen snapshot.
  const { history } = data;
  useEffect(() => {
    if (chosenSnapshot === null) {
      setData((d) => ({ ...d, comparison: d.rangeComparison, lists: d.rangeLists }));
      return;
    }
    if (history.length < 2) return;
    const chosen = history.find((s) => s.snapshot_id === chosenSnapshot);
    const newest = history[0];
    if (!chosen || !newest) return;
    const { call, live } = beginLoad(session);
    void (async () => {
      try {
        const older = await call('get_snapshot_holdings', { snapshotId: chosen.snapshot_id });
        const newer = await call('get_snapshot_holdings', { snapshotId: newest.snapshot_id });
        const comparison = await call('get_portfolio_changes_by_id', {
          oldSnapshotId: chosen.snapshot_id,
          newSnapshotId: newest.snapshot_id,
        });
        if (!live()) return;
        const lists = compareSnapshotHoldings(older?.holdings ?? [], newer?.holdings ?? [], newest.snapshot_date);
        setData((d) => ({ ...d, comparison, lists }));
      } catch (error) {
        console.error('Failed to recalculate performance on dropdown change:', error);
      }
    })();
  }, [chosenSnapshot, history, session]);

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
    if (flowFormOpen) setFlowFormOpen(false);
    else if (dataSource === 'Demo') showActionDialog('demo_readonly');
    else setFlowFormOpen(true);
  }, [flowFormOpen, dataSource, showActionDialog]);

  const addManualFlow = useCallback(
    async (form: ManualFlowForm) => {
      const args = manualFlowArgs(form);
      if (!args) return;
      const { call } = beginLoad(session);
      let added: CashFlow;
      try {
        added = await call('add_manual_cash_flow', args);
      } catch (error) {
        failed('Failed to add flow:', error);
        // a refusal the demo dialog does not explain (a flow already recorded) is said beside the form
        if (!classifyCommandError(error)) setFlowMessage(flowNotSavedText(errorText(error)));
        return;
      }
      setFlowFormOpen(false);
      try {
        const dietz = await reloadDietz();
        setFlowMessage(unlistedFlowMessage(added, dietz?.flows ?? []));
      } catch (error) {
        failed('Failed to add flow:', error);
        setFlowMessage(`✓ Flow saved for ${added.effective_date}; the flow list could not be read again.`);
      }
    },
    [session, failed, reloadDietz],
  );

  const changeFlow = useCallback(
    async (label: string, change: (call: ReturnType<typeof beginLoad>['call']) => Promise<unknown>) => {
      try {
        await change(beginLoad(session).call);
        await reloadDietz();
      } catch (error) {
        failed(label, error);
      }
    },
    [session, failed, reloadDietz],
  );

  const toggleFlow = useCallback(
    (id: number, included: boolean) =>
      changeFlow('Toggle failed:', (call) => call('toggle_cash_flow_performance', { id, included: !included })),
    [changeFlow],
  );

  const deleteFlow = useCallback(
    (id: number) => changeFlow('Delete failed:', (call) => call('delete_cash_flow', { id })),
    [changeFlow],
  );

  return {
    range,
    setRange,
    reloadPerformance,
    loading,
    ...data,
    flows: data.dietz?.flows ?? [],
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
    toggleFlowForm,
    addManualFlow,
    toggleFlow,
    deleteFlow,
    visibleLines,
    toggleLine,
  };
}

export type PerformanceState = ReturnType<typeof usePerformance>;
