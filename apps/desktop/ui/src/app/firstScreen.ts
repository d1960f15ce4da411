import type { QueryClient } from '@tanstack/react-query';
import { hasBridge } from '../bridge';
import { hostQuery } from '../hostQueries';
import { comparedSnapshots } from '../portfolio';
import type { DataSource } from '../records';
import { storedDataSource } from '../storage';

/**
 * Asks, as soon as the script runs, for what the first screen (Portfolio)
 * draws: the onboarding state, the holdings, the history with the two
 * snapshots compared and the sleeve list. The screens' queries take these
 * answers; the sleeve histories follow once the page is idle. Resolves once
 * the snapshots' holdings have been asked for too.
 */
export async function askForFirstScreen(client: QueryClient, source: DataSource = storedDataSource()): Promise<void> {
  if (!hasBridge()) return;
  const history = client.fetchQuery(hostQuery(source, 'get_portfolio_history', { days: null })).then((answer) => {
    for (const snapshot of comparedSnapshots(answer) ?? []) void client.prefetchQuery(hostQuery(source, 'get_snapshot_holdings', { snapshotId: snapshot.snapshot_id }));
  });
  void client.prefetchQuery(hostQuery(source, 'get_sleeves', {}));
  void client.prefetchQuery(hostQuery(source, 'get_portfolio_data', {}));
  void client.prefetchQuery(hostQuery(null, 'get_onboarding_state', {}));
  // A failed read is shown by the screen whose query it is.
  await history.catch(() => {});
}
