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
import { sleeveChartSeries, sleeveRowSeries, sleevesToLoad } from './sleeveSeries';

type SeriesMap<T> = Record<string, T[]>;

export interface SleeveSeries {
  sleeveValueHistory: SeriesMap<SleeveValuePoint>;
  sleeveTransactions: SeriesMap<SleeveTransaction>;
  sleevePerformanceHistory: SeriesMap<SleevePerformancePoint>;
  sleeveSymbolHistory: SeriesMap<SleeveSymbolValuePoint>;
}

type Series = typeof sleeveRowSeries | typeof sleeveChartSeries;
type SeriesOf<S extends Series> = Pick<SleeveSeries, S[number][1]>;

const noSleeves: SleeveSummary[] = [];

// By sleeve id, the answers of each of `series`' calls; a sleeve is in once
// all of its calls have answered, whatever the other sleeves' calls do: the
// rows are drawn at once and each fills as its answers arrive.
function seriesMaps<S extends Series>(series: S) {
  return (ids: readonly string[]) =>
    (results: UseQueryResult<unknown>[]): SeriesOf<S> => {
      const maps: Record<string, Record<string, unknown>> = Object.fromEntries(series.map(([, key]) => [key, {}]));
      ids.forEach((id, i) => {
        const answers = results.slice(series.length * i, series.length * (i + 1)).map((r) => r.data);
        if (answers.some((a) => !a)) return;
        series.forEach(([, key], j) => {
          (maps[key] as Record<string, unknown>)[id] = answers[j];
        });
      });
      return maps as unknown as SeriesOf<S>;
    };
}

const rowMaps = seriesMaps(sleeveRowSeries);
const chartMaps = seriesMaps(sleeveChartSeries);

// By sleeve id, each performance history that has answered.
function performanceMaps(ids: readonly string[]) {
  return (results: UseQueryResult<unknown>[]): SeriesMap<SleevePerformancePoint> => {
    const map: SeriesMap<SleevePerformancePoint> = {};
    ids.forEach((id, i) => {
      const points = results[i]?.data;
      if (points) map[id] = points as SleevePerformancePoint[];
    });
    return map;
  };
}

// One query per sleeve and call of `series`, asked for while `enabled`.
function seriesQueries(source: DataSource, ids: readonly string[], series: Series, enabled: boolean) {
  return ids.flatMap((sleeveId) => series.map(([cmd]) => ({ ...hostQuery(source, cmd, { sleeveId }), enabled })));
}

/**
 * The sleeve list and every filled sleeve's row series. The performance
 * histories are asked for at once: the first screen draws its leading sleeve
 * from their gains (`firstScreenPerformance`). The value histories are asked
 * for once `seriesWanted` (the first screen is drawn and the page idle, or the
 * Structure screen opens); a visit after that draws from what is kept.
 */
export function useSleeveData(source: DataSource, seriesWanted: boolean) {
  const listQuery = useHostQuery(source, 'get_sleeves', {});
  const sleeveList = Array.isArray(listQuery.data) && listQuery.status !== 'error' ? listQuery.data : noSleeves;
  const ids = sleevesToLoad(sleeveList, {}).map((s) => s.sleeveId);
  const firstScreenPerformance = useQueries({
    queries: ids.map((sleeveId) => ({ ...hostQuery(source, 'get_sleeve_performance_history', { sleeveId }), enabled: hasBridge() })),
    combine: useCombine(ids, performanceMaps),
  });
  const wanted = hasBridge() && seriesWanted;
  const series = useQueries({ queries: seriesQueries(source, ids, sleeveRowSeries, wanted), combine: useCombine(ids, rowMaps) });
  return { sleeveList, firstScreenPerformance, seriesWanted: wanted, ...series };
}

/**
 * The series only an expanded sleeve's chart draws, for the sleeves in
 * `expanded`: sent when a chart opens, not for every sleeve.
 */
export function useSleeveChartSeries(source: DataSource, expanded: readonly string[], wanted: boolean) {
  return useQueries({ queries: seriesQueries(source, expanded, sleeveChartSeries, wanted), combine: useCombine(expanded, chartMaps) });
}

// A combine that stays the same function while the ids do, so the maps are
// made again only when an answer changes.
function useCombine<T>(ids: readonly string[], maps: (ids: readonly string[]) => (results: UseQueryResult<unknown>[]) => T) {
  const joined = ids.join('\u0000');
  // The ids are in `joined`.
  return useMemo(() => maps(joined === '' ? [] : joined.split('\u0000')), [joined, maps]);
}
