import { DndContext, DragOverlay, KeyboardSensor, rectIntersection, useSensor, useSensors } from '@dnd-kit/core';
import { useMemo } from 'react';
import type { SleeveSeries } from '../../app/useSleeveData';
import type { BarFailure } from '../../app/useMessageBar';
import { categorySummaryMarkdown, summaryExportMessage, summaryFileName } from '../../categories/summaryExport';
import { FailureNotice } from '../../components/FailureNotice';
import { holdFocusPlace, refocusWhenLost } from '../../components/focusPlace';
import { setupCompleteNotice } from '../../components/SetupCompleteToast';
import { downloadText } from '../../download';
import { actionMessageTone } from '../../holding/exportCsv';
import type { PortfolioSymbolRow, SleeveSummary } from '../../records';
import { ClassificationView } from './ClassificationView';
import { draggedSymbolOf } from './drops';
import { ChipPointerSensor, multiSelectKeyHeld, zoneToZone } from './dnd';
import { FlowView } from './FlowView';
import { dragAnnouncements, dragInstructions } from './keyboardDrag';
import type { StructureScreenState } from './screenState';
import { chartModes } from './sleeveChartModel';
import { CreateSleeveDialog, EditSleeveDialog } from './SleeveDialogs';
import { SleevesView } from './SleevesView';
import type { StructureView } from './useStructure';
import './structure.css';
import { formatCount } from '../../format';

/** The handle of a symbol's chip, wherever it is drawn now. */
const droppedChip = (symbol: string) =>
  [...document.querySelectorAll<HTMLElement>('[data-symbol-chip] .symbol-chip__handle')].find(
    (h) => h.querySelector('.symbol-chip__symbol')?.textContent === symbol,
  ) ?? null;

interface Props {
  state: StructureScreenState;
  sleeves: SleeveSummary[];
  series: SleeveSeries;
  holdings: readonly PortfolioSymbolRow[];
  explicitCategories: readonly string[];
  actionMessage: string;
  /** A command's failure on the message bar, in place of a message. */
  actionFailure: BarFailure | null;
  onOpenDownloads: () => void;
  showFinishSetup: boolean;
  onFinishSetup: () => Promise<void>;
  textSize: string;
}

const views: ReadonlyArray<{ view: StructureView; label: string }> = [
  { view: 'sleeves', label: 'Sleeves (Intent)' },
  { view: 'flow', label: 'Sleeves (Flow)' },
  { view: 'categories', label: 'Categories (Classification)' },
];

function Joined<T extends string>({
  items,
  current,
  onPick,
}: {
  items: ReadonlyArray<{ key: T; label: string; title?: string }>;
  current: T;
  onPick: (key: T) => void;
}) {
  return (
    <div className="joined-buttons">
      {items.map((i) => (
        <button
          key={i.key}
          type="button"
          title={i.title}
          className={`zarn-btn zarn-btn--sm ${i.key === current ? 'zarn-btn--accent' : 'zarn-btn--secondary'}`}
          onClick={() => onPick(i.key)}
        >
          {i.label}
        </button>
      ))}
    </div>
  );
}

export function StructureScreen(props: Props) {
  const { state } = props;
  const sensors = useSensors(
    useSensor(ChipPointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: zoneToZone }),
  );
  const accessibility = useMemo(
    () => ({ announcements: dragAnnouncements(props.sleeves), screenReaderInstructions: { draggable: dragInstructions } }),
    [props.sleeves],
  );
  const view = state.structureView;
  const mode = chartModes.find((m) => m.mode === state.sleeveChartMode);
  const exportSummary = () => {
    const now = new Date();
    downloadText(categorySummaryMarkdown(state.tree, state.portfolioTotal, state.capital.pending, now), 'text/markdown', summaryFileName(now));
    state.showMessage(summaryExportMessage, 15_000);
  };
  const accountRows = props.holdings.reduce((n, h) => n + h.rows.length, 0);
  return (
    <DndContext
      sensors={sensors}
      accessibility={accessibility}
      collisionDetection={rectIntersection}
      onDragStart={state.onDragStart}
      onDragCancel={state.onDragCancel}
      onDragEnd={(e) => {
        // A keyboard drop draws the chip anew in its new place: the focus follows it there.
        const symbol = draggedSymbolOf(e.active);
        void state.onDragEnd(e).then(() => refocusWhenLost(() => droppedChip(symbol)));
      }}
    >
      <section
        className="portfolio-section structure-screen"
        onClick={(e) => {
          if ((e.target as HTMLElement).closest('[data-symbol-chip]') || multiSelectKeyHeld(e)) return;
          if (state.selectedSymbols.length > 0) state.setSelectedSymbols([]);
        }}
      >
        <div className="section-header">
          <div className="structure-header-left">
            <h3>Structure</h3>
            <Joined items={views.map((v) => ({ key: v.view, label: v.label }))} current={view} onPick={state.setStructureView} />
          </div>
          <div className="structure-header-right">
            {view === 'sleeves' && (
              <div className="chart-mode-control">
                <Joined
                  items={chartModes.map((m) => ({ key: m.mode, label: m.label, title: m.title }))}
                  current={state.sleeveChartMode}
                  onPick={state.setSleeveChartMode}
                />
                <div className="chart-mode-caption">{mode?.caption}</div>
              </div>
            )}
            {view === 'categories' && (
              <>
                <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={state.toggleAllCategories}>
                  {state.allCategoriesExpanded ? '▼ Collapse All' : '▶ Expand All'}
                </button>
                <button type="button" className="zarn-btn zarn-btn--secondary zarn-btn--sm" onClick={exportSummary}>
                  ⬇ Download as Markdown
                </button>
              </>
            )}
            {props.showFinishSetup && (
              <button
                type="button"
                className="zarn-btn zarn-btn--accent zarn-btn--sm"
                onClick={(e) => {
                  // The button goes with the setup; the notice that says it is done leads on.
                  const refocus = holdFocusPlace(e.currentTarget, setupCompleteNotice);
                  void props.onFinishSetup().then(refocus);
                }}
              >
                Finish Setup
              </button>
            )}
          </div>
        </div>
        {/* In the page from the start: each outcome on the bar is heard as it comes. */}
        <div role="status" className="action-message-region">
          {props.actionFailure && (
            <FailureNotice
              failure={props.actionFailure.failure}
              lead={props.actionFailure.lead}
              className="action-message action-message--error"
              announce={false}
            />
          )}
          {props.actionMessage !== '' && (
            <div
              className={`action-message action-message--${actionMessageTone(props.actionMessage)}`}
              onClick={props.actionMessage.includes('Downloaded') ? props.onOpenDownloads : undefined}
            >
              {props.actionMessage}
            </div>
          )}
        </div>
        {view === 'sleeves' && (
          <SleevesView state={state} sleeves={props.sleeves} holdings={props.holdings} series={props.series} keyLabel={state.keyLabel} />
        )}
        {view === 'flow' && <FlowView sleeves={props.sleeves} series={props.series} periods={props.state.flowPeriods} textSize={props.textSize} />}
        {view === 'categories' && (
          <ClassificationView state={state} explicitCategories={props.explicitCategories} accountRows={accountRows} keyLabel={state.keyLabel} />
        )}
      </section>
      {state.createSleeveOpen && (
        <CreateSleeveDialog
          onCancel={() => state.setCreateSleeveOpen(false)}
          onCreate={(n, r, notes) => void state.createSleeve(n, r, notes)}
          failure={state.createSleeveFailure}
        />
      )}
      {state.editingSleeve && (
        <EditSleeveDialog sleeve={state.editingSleeve} onCancel={() => state.setEditingSleeve(null)} onSave={state.saveSleeveEdits} />
      )}
      <DragOverlay dropAnimation={null} className="drag-overlay">
        {state.draggedSymbol && (
          <span className="symbol-chip symbol-chip--overlay">
            {state.draggedSymbol}
            {state.selectedSymbols.length > 1 && <span className="selection-badge">{formatCount(state.selectedSymbols.length)}</span>}
          </span>
        )}
      </DragOverlay>
    </DndContext>
  );
}
