import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { hasBridge } from '../bridge';
import type {
  SleevePerformancePoint,
  SleeveSummary,
  SleeveSymbolValuePoint,
  SleeveTransaction,
  SleeveValuePoint,
} from '../records';
import { sleeveSeriesCommands, sleevesToLoad } from './sleeveSeries';
import { beginLoad, type Load, type SessionRef } from './sourceSession';

type SeriesMap<T> = Record<string, T[]>;

export interface SleeveSeries {
  sleeveValueHistory: SeriesMap<SleeveValuePoint>;
  sleeveTransactions: SeriesMap<SleeveTransaction>;
  sleevePerformanceHistory: SeriesMap<SleevePerformancePoint>;
  sleeveSymbolHistory: SeriesMap<SleeveSymbolValuePoint>;
}

const noSeries: SleeveSeries = {
  sleeveValueHistory: {},
  sleeveTransactions: {},
  sleevePerformanceHistory: {},
  sleeveSymbolHistory: {},
};

export type LoadedSleeve = [string, SleeveValuePoint[], SleeveTransaction[], SleevePerformancePoint[], SleeveSymbolValuePoint[]];

export async function loadSleeveSeries({ call }: Load, sleeveId: string): Promise<LoadedSleeve> {
  const args = { sleeveId };
  const [value, transactions, performance, symbols] = await Promise.all([
    call(sleeveSeriesCommands[0], args),
    call(sleeveSeriesCommands[1], args),
    call(sleeveSeriesCommands[2], args),
    call(sleeveSeriesCommands[3], args),
  ]);
  return [sleeveId, value, transactions, performance, symbols];
}

function mergeSeries(series: SleeveSeries, loaded: readonly LoadedSleeve[]): SleeveSeries {
  const next: SleeveSeries = {
    sleeveValueHistory: { ...series.sleeveValueHistory },
    sleeveTransactions: { ...series.sleeveTransactions },
    sleevePerformanceHistory: { ...series.sleevePerformanceHistory },
    sleeveSymbolHistory: { ...series.sleeveSymbolHistory },
  };
  for (const [id, value, transactions, performance, symbols] of loaded) {
    next.sleeveValueHistory[id] = value;
    next.sleeveTransactions[id] = transactions;
    next.sleevePerformanceHistory[id] = performance;
    next.sleeveSymbolHistory[id] = symbols;
  }
  return next;
}

/** `structureShown`: the Structure screen is open and reloads the series itself. */
export function useSleeveData(session: SessionRef, structureShown: boolean) {
  const [sleeveList, setSleeveList] = useState<SleeveSummary[]>([]);
  const [series, setSeries] = useState<SleeveSeries>(noSeries);
  const loadedRef = useRef(series.sleeveValueHistory);
  loadedRef.current = series.sleeveValueHistory;

  const loadSleeves = useCallback(async () => {
    if (!hasBridge()) return;
    const { call, live } = beginLoad(session);
    try {
      const answer: unknown = await call('get_sleeves', {});
      // Committed at once, not batched with the other start-up answers: its
      // series calls then leave before the holdings list is drawn.
      if (live() && Array.isArray(answer)) flushSync(() => setSleeveList(answer as SleeveSummary[]));
    } catch (error) {
      console.error('get_sleeves failed', error);
      if (live()) setSleeveList([]);
    }
  }, [session]);

  // Every new sleeve list loads the series of its filled sleeves not yet
  // loaded, all at once, unless the Structure screen is open to do it; a
  // newer list (or source) abandons the run. A layout effect, so the calls
  // leave right after the list's commit instead of after the next paint.
  useLayoutEffect(() => {
    if (structureShown || !hasBridge() || sleeveList.length === 0) return;
    const pending = sleevesToLoad(sleeveList, loadedRef.current);
    if (pending.length === 0) return;
    const load = beginLoad(session);
    let abandoned = false;
    void Promise.allSettled(pending.map((s) => loadSleeveSeries(load, s.sleeveId))).then((results) => {
      const loaded = results.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));
      if (abandoned || !load.live() || loaded.length === 0) return;
      setSeries((current) => mergeSeries(current, loaded));
    });
    return () => {
      abandoned = true;
    };
  }, [sleeveList, session, structureShown]);

  const clearSeries = useCallback(() => setSeries(noSeries), []);
  const mergeLoaded = useCallback((loaded: readonly LoadedSleeve[]) => setSeries((current) => mergeSeries(current, loaded)), []);
  /** Forgets a sleeve's series so that the next load fetches them again. */
  const dropSeries = useCallback((ids: readonly string[]) => {
    setSeries((current) => {
      const next = mergeSeries(current, []);
      for (const id of ids) {
        delete next.sleeveValueHistory[id];
        delete next.sleeveTransactions[id];
        delete next.sleevePerformanceHistory[id];
        delete next.sleeveSymbolHistory[id];
      }
      return next;
    });
  }, []);
  const resetSleeves = useCallback(() => {
    setSleeveList([]);
    setSeries(noSeries);
  }, []);

  return { sleeveList, setSleeveList, ...series, loadSleeves, clearSeries, resetSleeves, mergeLoaded, dropSeries };
}
