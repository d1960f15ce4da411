import { CashFlowPanel } from './CashFlowPanel';
import { ChangeBlock } from './ChangeBlock';
import { shownSnapshotsText } from './figures';
import { FlowAdjustedBlock } from './FlowAdjustedBlock';
import { AllTimeGainersBlock, OneSnapshotNotice, ValueCards } from './Overview';
import { ChartToolbar, PerformanceChart } from './PerformanceChart';
import { ChangedPositions, GainersAndLosers, SplitCandidates } from './RangeLists';
import type { PerformanceState } from './usePerformance';
import './performance.css';

/** The section's heading with the line toggles and the range choice, shown whether or not the range has snapshots. */
function RangeHeading({ perf }: { perf: PerformanceState }) {
  return (
    <>
      <h3 className="text-base perf-heading perf-heading--list">PERFORMANCE OVER TIME</h3>
      <ChartToolbar
        visible={perf.visibleLines}
        hasBenchmark={perf.benchmark.length > 0}
        range={perf.range}
        onToggle={perf.toggleLine}
        onRange={perf.setRange}
      />
    </>
  );
}

function RangeBlock({ perf, onImportTransactions }: { perf: PerformanceState; onImportTransactions: () => void }) {
  return (
    <>
      <RangeHeading perf={perf} />
      <PerformanceChart
        history={perf.history}
        range={perf.range}
        flowPeriods={perf.flowPeriods}
        benchmark={perf.benchmark}
        visible={perf.visibleLines}
      />
      <ChangeBlock
        history={perf.history}
        summary={perf.summary}
        comparison={perf.comparison}
        rangeComparison={perf.rangeComparison}
        chosen={perf.chosenSnapshot}
        dietz={perf.dietz}
        previewReturn={perf.previewReturn}
        onChoose={perf.setChosenSnapshot}
      />
      {perf.dietz && (
        <FlowAdjustedBlock
          dietz={perf.dietz}
          previewReturn={perf.previewReturn}
          scrubberOpen={perf.scrubberOpen}
          onScrubberOpen={perf.setScrubberOpen}
          onPreview={perf.setPreviewReturn}
        />
      )}
      <GainersAndLosers lists={perf.lists} sort={perf.gainersSort} onSort={perf.setGainersSort} />
      <ChangedPositions lists={perf.lists} />
      <SplitCandidates lists={perf.lists} />
      <CashFlowPanel
        flowCount={perf.flowCount}
        flowAt={perf.flowAt}
        onRowsShown={perf.showFlowRows}
        formOpen={perf.flowFormOpen}
        message={perf.flowMessage}
        failure={perf.flowFailure}
        onToggleForm={perf.toggleFlowForm}
        onSave={perf.addManualFlow}
        onToggleFlow={(id, included) => void perf.toggleFlow(id, included)}
        onDelete={perf.deleteFlow}
        onImportTransactions={onImportTransactions}
      />
    </>
  );
}

/**
 * Other snapshots exist outside the chosen range, which holds one or none:
 * the range can still be changed.
 */
function ThinRange({ perf, status }: { perf: PerformanceState; status: string }) {
  return (
    <>
      <RangeHeading perf={perf} />
      <p className="perf-status">{status}</p>
    </>
  );
}

function Body({ perf, onImportTransactions }: { perf: PerformanceState; onImportTransactions: () => void }) {
  const { history, summary } = perf;
  // Once a range is on screen, the next one loads behind it so the page keeps its place.
  if (perf.loading && !summary) return <p className="perf-status">Loading performance data...</p>;
  if (!summary || summary.total_snapshots === 0) {
    return (
      <div className="perf-status">
        <p>No snapshot data yet</p>
        <p className="text-md">Create your first snapshot from the Settings tab to start tracking performance.</p>
      </div>
    );
  }
  const newest = history[0];
  const shown = shownSnapshotsText(history.map((h) => h.snapshot_date));
  return (
    <>
      {newest && <ValueCards newest={newest} summary={summary} />}
      <AllTimeGainersBlock lists={perf.allTime} />
      {history.length === 0 && <ThinRange perf={perf} status="No snapshots in this range." />}
      {history.length === 1 && summary.total_snapshots === 1 && <OneSnapshotNotice date={summary.to_date ?? ''} />}
      {history.length === 1 && summary.total_snapshots > 1 && (
        <ThinRange perf={perf} status="This range holds one snapshot: choose a longer range to compare." />
      )}
      {history.length >= 2 && <RangeBlock perf={perf} onImportTransactions={onImportTransactions} />}
      {shown !== null && <p className="perf-footer">{shown}</p>}
    </>
  );
}

export function PerformanceScreen(props: { perf: PerformanceState; onImportTransactions: () => void }) {
  return (
    <section className="portfolio-section performance-screen" aria-busy={props.perf.loading}>
      <h3>Performance &amp; History</h3>
      <Body {...props} />
    </section>
  );
}

/** The Settings screen's transactions import, scrolled into view once that screen is drawn. */
export function showTransactionsImport(openSettings: () => void): void {
  openSettings();
  window.setTimeout(() => {
    document.getElementById('import-transactions')?.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }, 50);
}
