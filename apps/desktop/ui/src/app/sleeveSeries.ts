import type { SleeveSummary } from '../records';

// Which calls load the series of which sleeves; kept free of React so that
// the start-up calls can use it before the rest of the page is loaded.

/** The four calls that load one sleeve's series, in the order they are sent. */
export const sleeveSeriesCommands = [
  'get_sleeve_value_history',
  'get_sleeve_snapshot_trades',
  'get_sleeve_performance_history',
  'get_sleeve_top_member_history',
] as const;

/** The sleeves of a new list whose series a load fetches: those with members not loaded yet. */
export function sleevesToLoad(list: readonly SleeveSummary[], loaded: Readonly<Record<string, unknown>>): SleeveSummary[] {
  return list.filter((s) => s.symbols.length > 0 && !(s.sleeveId in loaded));
}
