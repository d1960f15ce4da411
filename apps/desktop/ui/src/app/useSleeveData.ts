import { useQueries, type UseQueryResult } from '@tanstack/react-query';
import { useMemo } from 'react';
import { hasBridge } from '../bridge';
import { hostQuery } from '../hostQueries';
import type {
  DataSource,
  SleevePerformancePoint,
  SleeveSummary,
  SleeveSymbolValuePoint,
  SleeveTransaction,
  SleeveValuePoint,
} from '../records';
import { useHostQuery } from './hostHooks';
import { sleeveSeriesCommands, sleevesToLoad } from './sleeveSeries';

type SeriesMap<T> = Record<string, T[]>;

export interface SleeveSeries {
  sleeveValueHistory: SeriesMap<SleeveValuePoint>;
  sleeveTransactions: SeriesMap<SleeveTransaction>;
  sleevePerformanceHistory: SeriesMap<SleevePerformancePoint>;
  sleeveSymbolHistory: SeriesMap<SleeveSymbolValuePoint>;
}

const noSleeves: SleeveSummary[] = [];

// The four maps of the sleeves whose series are in, by sleeve id; a sleeve is
// in once all four have answered.
function seriesMaps(ids: readonly string[]) {
  return (results: UseQueryResult<unknown>[]): SleeveSeries => {
    const maps: SleeveSeries = { sleeveValueHistory: {}, sleeveTransactions: {}, sleevePerformanceHistory: {}, sleeveSymbolHistory: {} };
    ids.forEach((id, i) => {
      const [value, transactions, performance, symbols] = results.slice(4 * i, 4 * i + 4).map((r) => r.data);
      if (!value || !transactions || !performance || !symbols) return;
      maps.sleeveValueHistory[id] = value as SleeveValuePoint[];
      maps.sleeveTransactions[id] = transactions as SleeveTransaction[];
      maps.sleevePerformanceHistory[id] = performance as SleevePerformancePoint[];
      maps.sleeveSymbolHistory[id] = symbols as SleeveSymbolValuePoint[];
    });
    return maps;
  };
}

/**
 * The sleeve list and every filled sleeve's series. The series are asked for
 * once `seriesWanted` (the first screen is drawn and the page idle, or the
 * Structure screen opens); a visit after that draws from what is kept.
 */
export function useSleeveData(source: DataSource, seriesWanted: boolean) {
  const listQuery = useHostQuery(source, 'get_sleeves', {});
  const sleeveList = Array.isArray(listQuery.data) && listQuery.status !== 'error' ? listQuery.data : noSleeves;
  const wanted = hasBridge() && seriesWanted;
  const ids = sleevesToLoad(sleeveList, {}).map((s) => s.sleeveId);
  const series = useQueries({
    queries: ids.flatMap((sleeveId) =>
      sleeveSeriesCommands.map((cmd) => ({ ...hostQuery(source, cmd, { sleeveId }), enabled: wanted })),
    ),
    combine: useCombine(ids),
  });
  return { sleeveList, ...series };
}

// A combine that stays the same function while the ids do, so the maps are
// made again only when an answer changes.
function useCombine(ids: readonly string[]) {
  const joined = ids.join('\u0000');
  // The ids are in `joined`.
  return useMemo(() => seriesMaps(joined === '' ? [] : joined.split('\u0000')), [joined]);
}
