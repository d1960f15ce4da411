import { OutcomeRegion } from '../../components/ImportOutcomeStatus';
import { ActionButton, MessageStatus, Section, Status } from './SettingsParts';
import type { SettingsActions } from './useSettingsActions';
import { formatCount } from '../../format';

/** A snapshot of today taken by hand, and how many there are. */
export function SnapshotsSection({ actions }: { actions: SettingsActions }) {
  const s = actions.statuses;
  return (
    <Section title="Portfolio Snapshots">
      <p>
        Create a manual snapshot of your portfolio to track its state at a specific point in time. Snapshots are
        automatically created when you import new CSV files.
      </p>
      <ActionButton
        status={s.snapshot}
        idle="Create Manual Snapshot"
        busy="Creating snapshot..."
        className="zarn-btn zarn-btn--accent"
        onClick={() => void actions.createSnapshot()}
      />
      <OutcomeRegion>
        <MessageStatus status={s.snapshot} failWord="Failed" inRegion />
      </OutcomeRegion>
      {s.snapshot.result && s.snapshot.result.totalSnapshots > 0 && (
        <Status
          colour="#2d3748"
          background="#f0fdf4"
          text={
            <>
              <strong>Snapshots recorded:</strong> {formatCount(s.snapshot.result.totalSnapshots)}
              {s.snapshot.result.lastDate && ` | Last snapshot: ${s.snapshot.result.lastDate}`}
            </>
          }
        />
      )}
    </Section>
  );
}

/** The benchmark's prices fetched for the snapshots' dates. */
export function BenchmarkSection({ actions }: { actions: SettingsActions }) {
  const s = actions.statuses;
  return (
    <Section title="Benchmark Data">
      <h4>Fetch S&amp;P 500 Benchmark Data</h4>
      <p>Download S&amp;P 500 historical prices for the snapshot date range to enable performance comparison with your portfolio.</p>
      <ActionButton
        status={s.benchmark}
        idle="Fetch S&P 500 Benchmark Data"
        busy="Fetching..."
        onClick={() => void actions.fetchBenchmark()}
      />
      {s.benchmark.result ? (
        <Status text={s.benchmark.message} colour="#166534" background="#f0fdf4" />
      ) : (
        <MessageStatus status={{ ...s.benchmark, neutral: true }} />
      )}
    </Section>
  );
}
