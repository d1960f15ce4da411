import type { SleeveSummary } from '../records';

// Which calls load the series of which sleeves; kept free of React so that
// the start-up calls can use it before the rest of the page is loaded.

/**
 * The series a sleeve's row draws, each call with the map it fills: the value
 * (the first screen's leading sleeve, the flow view) and the performance (the
 * range return), in the order they are sent.
 */
export const sleeveRowSeries = [
  ['get_sleeve_value_history', 'sleeveValueHistory'],
  ['get_sleeve_performance_history', 'sleevePerformanceHistory'],
] as const;

/** What only an expanded sleeve's chart draws: its trade markers and its leading members' lines. */
export const sleeveChartSeries = [
  ['get_sleeve_snapshot_trades', 'sleeveTransactions'],
  ['get_sleeve_top_member_history', 'sleeveSymbolHistory'],
] as const;

/** The sleeves of a new list whose series a load fetches: those with members not loaded yet. */
export function sleevesToLoad(list: readonly SleeveSummary[], loaded: Readonly<Record<string, unknown>>): SleeveSummary[] {
  return list.filter((s) => s.symbols.length > 0 && !(s.sleeveId in loaded));
}
