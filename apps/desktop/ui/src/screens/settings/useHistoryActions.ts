import { useHostRead, useHostWrite } from '../../app/hostHooks';
import type { DataSource } from '../../records';
import type { ActionRunner } from './actionRunner';
import { benchmarkMessage } from './settings';

/** What Settings adds to the history the Performance screen draws: a snapshot of today, the benchmark's prices. */
export function useHistoryActions({ run }: ActionRunner, dataSource: DataSource) {
  const withSource = useHostWrite(dataSource);
  const readSource = useHostRead(dataSource);
  // Sent without a source: the host applies it to the user's database.
  const writeUser = useHostWrite(null);

  const createSnapshot = () =>
    run('snapshot', {
      noun: 'snapshots',
      gated: true,
      classify: true,
      busy: 'Creating snapshot...',
      consoleText: 'create_snapshot failed',
      call: async () => {
        const created = await withSource('create_snapshot', { snapshotDate: null });
        const summary = await readSource('get_snapshots_summary', {});
        return {
          message: `✓ Snapshot created for ${created.snapshot_date}`,
          result: { lastDate: created.snapshot_date, totalSnapshots: summary.total_snapshots },
        };
      },
      failure: 'Failed to create snapshot:',
    });

  const fetchBenchmark = () =>
    run('benchmark', {
      noun: 'benchmark data',
      gated: true,
      classify: true,
      busy: 'Fetching S&P 500 data...',
      consoleText: 'Benchmark fetch failed:',
      call: async () => {
        console.info('Fetch result:', await writeUser('fetch_benchmark_data_cmd', {}));
        const status = await readSource('get_benchmark_status_cmd', { indexSymbol: '^GSPC' });
        return { message: benchmarkMessage(status), result: status };
      },
      failure: 'Failed to fetch benchmark data:',
    });

  return { createSnapshot, fetchBenchmark };
}
