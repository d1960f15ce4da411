import { hasBridge, invokeAhead, withSource } from '../bridge';
import { comparedSnapshots } from '../portfolio';
import type { ArgsOf, CommandName } from '../commands';
import type { DataSource, SleeveSummary } from '../records';
import { storedDataSource } from '../storage';
import { sleeveSeriesCommands, sleevesToLoad } from './sleeveSeries';

/**
 * Sends the calls that the first screen's loaders make on every start as soon
 * as the script runs, instead of after the first render, and the calls that
 * follow from their answers as soon as those are in, instead of after React
 * has drawn them: the snapshot holdings compared on the Portfolio screen and
 * the series of every sleeve with members. The host answers them while the
 * page sets itself up; each loader takes its answer when it asks (see
 * `invokeAhead`). The calls that lead to others go first, the slowest last.
 * Resolves once the calls that follow have been sent too.
 */
export async function sendStartupCalls(source: DataSource = storedDataSource()): Promise<void> {
  if (!hasBridge()) return;
  const ahead = <C extends CommandName>(cmd: C, args: ArgsOf<C>) => invokeAhead(cmd, withSource(args, source));
  const compared = ahead('get_portfolio_history', { days: null }).then((history) => {
    for (const snapshot of comparedSnapshots(history) ?? []) ahead('get_snapshot_holdings', { snapshotId: snapshot.snapshot_id });
  });
  const series = ahead('get_sleeves', {}).then((list) => {
    if (!Array.isArray(list)) return;
    for (const sleeve of sleevesToLoad(list as SleeveSummary[], {})) {
      for (const cmd of sleeveSeriesCommands) ahead(cmd, { sleeveId: sleeve.sleeveId });
    }
  });
  ahead('get_portfolio_data', {});
  invokeAhead('get_onboarding_state', {});
  ahead('list_cashlike_inclusions', {});
  ahead('list_categories', {});
  ahead('list_account_aliases', {});
  ahead('list_account_id_summary', {});
  // A failed call is reported by the loader that takes its answer.
  await Promise.allSettled([compared, series]);
}
