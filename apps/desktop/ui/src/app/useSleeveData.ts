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

// By sleeve id, each value history that has answered.
function valueMaps(ids: readonly string[]) {
  return (results: UseQueryResult<unknown>[]): SeriesMap<SleeveValuePoint> => {
    const map: SeriesMap<SleeveValuePoint> = {};
    ids.forEach((id, i) => {
      const points = results[i]?.data;
      if (points) map[id] = points as SleeveValuePoint[];
    });
    return map;
  };
}

/**
 * The sleeve list and every filled sleeve's series. The value histories are
 * asked for at once: the first screen draws its leading sleeve from them
 * (`firstScreenValues`). The other series are asked for once `seriesWanted`
 * (the first screen is drawn and the page idle, or the Structure screen
 * opens); a visit after that draws from what is kept.
 */
export function useSleeveData(source: DataSource, seriesWanted: boolean) {
  const listQuery = useHostQuery(source, 'get_sleeves', {});
  const sleeveList = Array.isArray(listQuery.data) && listQuery.status !== 'error' ? listQuery.data : noSleeves;
  const ids = sleevesToLoad(sleeveList, {}).map((s) => s.sleeveId);
  const firstScreenValues = useQueries({
    queries: ids.map((sleeveId) => ({ ...hostQuery(source, 'get_sleeve_value_history', { sleeveId }), enabled: hasBridge() })),
    combine: useCombine(ids, valueMaps),
  });
  const wanted = hasBridge() && seriesWanted;
  const series = useQueries({
    queries: ids.flatMap((sleeveId) =>
      sleeveSeriesCommands.map((cmd) => ({ ...hostQuery(source, cmd, { sleeveId }), enabled: wanted })),
    ),
    combine: useCombine(ids, seriesMaps),
  });
  return { sleeveList, firstScreenValues, ...series };
}

// A combine that stays the same function while the ids do, so the maps are
// made again only when an answer changes.
function useCombine<T>(ids: readonly string[], maps: (ids: readonly string[]) => (results: UseQueryResult<unknown>[]) => T) {
  const joined = ids.join('\u0000');
  // The ids are in `joined`.
  return useMemo(() => maps(joined === '' ? [] : joined.split('\u0000')), [joined, maps]);
}
