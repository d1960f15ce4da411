import type { SleeveSeries } from '../../app/useSleeveData';
import type { SleeveSummary } from '../../records';
import { historyDates, type PeriodRecord } from './flow';
import { SleeveFlowDiagram } from './SleeveFlowDiagram';

export function FlowView({
  sleeves,
  series,
  periods,
  textSize,
}: {
  sleeves: SleeveSummary[];
  series: SleeveSeries;
  periods: readonly PeriodRecord[];
  textSize: string;
}) {
  if (sleeves.length === 0) {
    return (
      <div className="structure-empty">
        <p className="structure-empty__title">No sleeves yet</p>
        <p>Create sleeves in the Intent view to see capital flow over time.</p>
      </div>
    );
  }
  // Without a symbol in any sleeve there is no flow to draw, however many snapshots there are.
  if (sleeves.every((s) => s.symbolCount === 0)) {
    return (
      <div className="structure-empty">
        <p className="structure-empty__title">No symbols in your sleeves yet</p>
        <p>Add symbols to a sleeve in the Intent view to see how capital flows between your sleeves.</p>
      </div>
    );
  }
  if (historyDates(sleeves, series.sleeveValueHistory).length < 2) {
    return (
      <div className="structure-empty">
        <p className="structure-empty__title">Not enough history</p>
        <p>At least 2 snapshots are needed to visualize capital flow.</p>
      </div>
    );
  }
  return (
    <SleeveFlowDiagram
      sleevesData={sleeves}
      sleeveValueHistory={series.sleeveValueHistory}
      periods={periods}
      height={700}
      textSize={textSize}
    />
  );
}
