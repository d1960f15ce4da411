import { useDroppable } from '@dnd-kit/core';
import { Fragment, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { formatDollars, formatDollarsCents, formatPercent } from '../../format';
import type { PortfolioSymbolRow, SleevePerformancePoint, SleeveSummary } from '../../records';
import { allTimeGainCell, holdingGainCell, rangeReturnCell, type GainCell } from '../../structure/cells';
import { dropTargetId } from '../../structure/drops';
import { accountsText, allTimeGain, categoryTag, shareOfSleeve, sleeveHoldings, sleeveShares, unsleevedHint, unsleevedTotal } from '../../structure/groupings';
import { chartModes } from '../../structure/sleeveChart';
import {
  combinedRangeReturn,
  firstHistoryDate,
  sleeveRangeLabel,
  sleeveRangeOptions,
  sleeveRangeReturn,
  type SleeveRange,
} from '../../structure/sleeveRange';
import { ConfirmDialog } from '../ConfirmDialog';
import { holdFocusPlace } from '../focusPlace';
import { CapitalDropZone } from './CapitalDropZone';
import { multiSelectKeyHeld } from './dnd';
import type { StructureScreenState } from './screenState';
import { SleeveChart, type SleeveSeriesMaps } from './SleeveChart';
import { SymbolChip } from './SymbolChip';

// The columns' widths are in the screen's style sheet; the sleeve's own column takes the rest.
const sleeveColumns = ['toggle', 'sleeve', 'value', 'gain', 'share', 'count', 'return', 'delete'] as const;

interface Props {
  state: StructureScreenState;
  sleeves: SleeveSummary[];
  holdings: readonly PortfolioSymbolRow[];
  series: SleeveSeriesMaps;
  keyLabel: string;
}

function Gain({ cell }: { cell: GainCell | null }) {
  if (!cell) return <span className="sleeve-return-none">—</span>;
  return (
    <div className={`sleeve-gain-stack ${cell.className}`}>
      <span className="sleeve-gain-pct">{cell.main}</span>
      <span className="sleeve-gain-dollar">{cell.dollars}</span>
    </div>
  );
}

function SleeveDropZone({ sleeveId, children }: { sleeveId: string; children: (isOver: boolean) => ReactNode }) {
  const target = { kind: 'sleeve' as const, sleeveId };
  const { setNodeRef, isOver } = useDroppable({ id: dropTargetId(target), data: target });
  return <tbody ref={setNodeRef}>{children(isOver)}</tbody>;
}

/** Notes on one line with a more/less toggle once they overflow their cell. */
function Notes({ text, expanded, onToggle }: { text: string; expanded: boolean; onToggle: () => void }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [overflow, setOverflow] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (el && !expanded) setOverflow(el.scrollWidth > el.clientWidth);
  }, [text, expanded]);
  return (
    <div className="sleeve-notes-row">
      <span ref={ref} className={expanded ? 'sleeve-notes sleeve-notes--full' : 'sleeve-notes'}>
        {text}
      </span>
      {(overflow || expanded) && (
        <button
          type="button"
          className="link-btn sleeve-notes-toggle"
          onClick={(e) => {
            e.stopPropagation();
            onToggle();
          }}
        >
          {expanded ? 'less' : 'more'}
        </button>
      )}
    </div>
  );
}

export function SleevesView({ state, sleeves, holdings, series, keyLabel }: Props) {
  const now = new Date();
  const range: SleeveRange = state.sleeveRange;
  const histories = sleeves.map((s) => series.sleevePerformanceHistory[s.sleeveId] as SleevePerformancePoint[] | undefined);
  const returns = histories.map((h) => sleeveRangeReturn(h, range, now));
  const firstDate = firstHistoryDate(histories);
  const sleeved = sleeves.flatMap((s) => sleeveHoldings(holdings, s));
  const unsleevedValue = unsleevedTotal(state.unsleeved);
  const shares = sleeveShares(
    sleeves.map((s) => s.totalValue ?? 0),
    unsleevedValue,
  );
  const pending = state.capital.pending;
  const total = allTimeGain(sleeved);
  const mode = chartModes.find((m) => m.mode === state.sleeveChartMode);
  const selected = new Set(state.selectedSymbols);
  const [deleting, setDeleting] = useState<SleeveSummary | null>(null);
  const chip = (symbol: string, onRemove?: () => unknown, children?: ReactNode, removeLabel?: string) => (
    <SymbolChip
      key={symbol}
      symbol={symbol}
      isSelected={selected.has(symbol)}
      selectedCount={state.selectedSymbols.length}
      onSelect={state.toggleSelected}
      onRemove={onRemove}
      removeLabel={removeLabel}
      multiSelectKey={multiSelectKeyHeld}
      draggedSymbol={state.draggedSymbol}
    >
      {children}
    </SymbolChip>
  );
  const removeFrom = (sleeveId: string, symbol: string) => () => state.sleeveActions.removeSymbolFromSleeve(sleeveId, symbol);

  if (sleeves.length === 0 && !state.createSleeveOpen) {
    return (
      <>
        <div className="sleeves-empty">
          <p className="sleeves-empty__title">No sleeves yet</p>
          <p>
            Sleeves describe what your capital is <em>for</em> — the purpose behind your allocations.
          </p>
          <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={() => state.setCreateSleeveOpen(true)}>
            + Create Your First Sleeve
          </button>
        </div>
        {state.unsleeved.length > 0 && <p className="structure-hint">{unsleevedHint(state.unsleeved.length, keyLabel)}</p>}
      </>
    );
  }

  return (
    <>
      <table className="zarn-table sleeves" data-focus-list="">
        <colgroup>
          {sleeveColumns.map((c) => (
            <col key={c} className={`sleeves-col-${c}`} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th>
              <span className="visually-hidden">Expand</span>
            </th>
            <th>SLEEVE</th>
            <th>VALUE</th>
            <th title="All-time unrealized gain vs. purchase cost basis">ALL-TIME GAIN/LOSS</th>
            <th>% OF PORTFOLIO</th>
            <th>SYMBOLS</th>
            <th title="Gain accrued during the selected window (basis-adjusted: change in unrealized gain ÷ cost basis)">
              COST-BASIS RETURN
              <select
                className="sleeve-range-select"
                aria-label="Cost-basis return range"
                value={range}
                onClick={(e) => e.stopPropagation()}
                onChange={(e) => state.setSleeveRange(e.target.value as SleeveRange)}
              >
                {sleeveRangeOptions.map((o) => (
                  <option key={o.value} value={o.value}>
                    {sleeveRangeLabel(o, firstDate)}
                  </option>
                ))}
              </select>
            </th>
            <th>
              <span className="visually-hidden">Delete</span>
            </th>
          </tr>
        </thead>
        {sleeves.map((sleeve, index) => {
          const expanded = !!state.expandedSleeves[sleeve.sleeveId];
          const own = sleeveHoldings(holdings, sleeve);
          const gain = allTimeGain(own);
          const sleeveValue = sleeve.totalValue ?? 0;
          const edit = (field: 'name' | 'role' | 'notes') =>
            state.setEditingSleeve({
              sleeveId: sleeve.sleeveId,
              name: sleeve.name,
              role: sleeve.role ?? '',
              currentNotes: sleeve.notesMarkdown ?? '',
              focusField: field,
            });
          // The notes hold their own more/less button, so the keyboard reaches their edit through the name's dialog.
          const keyboardEdit = (field: 'name' | 'role' | 'notes') =>
            field === 'notes'
              ? {}
              : {
                  role: 'button',
                  tabIndex: 0,
                  'aria-label': `${field === 'name' ? sleeve.name : sleeve.role}, edit ${field}`,
                  onKeyDown: (e: KeyboardEvent) => {
                    if (e.key !== 'Enter' && e.key !== ' ') return;
                    e.preventDefault();
                    edit(field);
                  },
                };
          const editable = (field: 'name' | 'role' | 'notes', content: ReactNode, className: string) =>
            expanded ? (
              <div
                className={`${className} sleeve-editable`}
                {...keyboardEdit(field)}
                onClick={(e) => {
                  e.stopPropagation();
                  edit(field);
                }}
              >
                {content}
                <span className="edit-cue" data-edit-cue="">
                  — edit
                </span>
              </div>
            ) : (
              <div className={className}>{content}</div>
            );
          return (
            <SleeveDropZone key={sleeve.sleeveId} sleeveId={sleeve.sleeveId}>
              {(isOver) => (
                <>
                  <tr
                    data-focus-row=""
                    className={`sleeve-group-start ${isOver ? 'sleeve-row--over' : index % 2 === 0 ? 'row-even' : 'row-odd'}`}
                    onClick={() => state.toggleSleeve(sleeve.sleeveId)}
                  >
                    <td>
                      <button
                        type="button"
                        className="row-toggle"
                        aria-expanded={expanded}
                        aria-label={sleeve.name}
                        onClick={(e) => {
                          e.stopPropagation();
                          state.toggleSleeve(sleeve.sleeveId);
                        }}
                      >
                        {expanded ? '▼' : '▶'}
                      </button>
                    </td>
                    <td>
                      {editable('name', sleeve.name, 'sleeve-name')}
                      {sleeve.role && editable('role', sleeve.role, 'sleeve-role')}
                      {sleeve.notesMarkdown &&
                        editable(
                          'notes',
                          <Notes
                            text={sleeve.notesMarkdown}
                            expanded={!!state.notesExpanded[sleeve.sleeveId]}
                            onToggle={() => state.setNotesExpanded((n) => ({ ...n, [sleeve.sleeveId]: !n[sleeve.sleeveId] }))}
                          />,
                          'sleeve-notes-cell',
                        )}
                    </td>
                    <td className="numeric">{formatDollarsCents(sleeveValue)}</td>
                    <td className="numeric">
                      <Gain cell={allTimeGainCell(gain.gain, gain.percent)} />
                    </td>
                    <td className="numeric">{formatPercent(shares.sleeves[index] ?? 0)}</td>
                    <td className="numeric">{own.length}</td>
                    <td className="numeric">
                      <Gain cell={rangeReturnCell(returns[index] ?? null)} />
                    </td>
                    <td>
                      <button
                        type="button"
                        className="row-delete"
                        title="Delete sleeve"
                        aria-label={`Delete sleeve ${sleeve.name}`}
                        onClick={(e) => {
                          e.stopPropagation();
                          if (!state.sleeveActions.refuseDemo()) setDeleting(sleeve);
                        }}
                      >
                        ✕
                      </button>
                    </td>
                  </tr>
                  {expanded &&
                    (own.length > 0 ? (
                      <tr className="sleeve-chart-row">
                        <td />
                        <td colSpan={7}>
                          <div className="sleeve-chart-box">
                            <SleeveChart sleeve={sleeve} series={series} mode={state.sleeveChartMode} />
                          </div>
                          <div className="sleeve-chart-caption">{mode?.title}</div>
                        </td>
                      </tr>
                    ) : (
                      <tr>
                        <td colSpan={8} className="sleeve-empty-drop">
                          Drag symbols here to add them to this sleeve
                        </td>
                      </tr>
                    ))}
                  {expanded &&
                    own.map((h) => {
                      const value = h.totalValue ?? 0;
                      return (
                        <tr key={h.symbol} className="sleeve-holding-row" data-focus-row="">
                          <td />
                          <td>
                            <span className="sleeve-holding-chip">
                              {chip(h.symbol, removeFrom(sleeve.sleeveId, h.symbol), undefined, `Remove ${h.symbol} from ${sleeve.name}`)}
                            </span>
                            <span className="sleeve-detail">{h.description}</span>
                          </td>
                          <td className="numeric">{formatDollarsCents(value)}</td>
                          <td className="numeric">
                            <Gain cell={holdingGainCell(h.totalGainLoss ?? 0, h.gainLossPercent)} />
                          </td>
                          <td className="numeric">
                            {shareOfSleeve(value, sleeveValue)}%<span className="sleeve-share-of">of sleeve</span>
                          </td>
                          <td className="numeric sleeve-detail">{accountsText(h.numAccounts)}</td>
                          <td />
                          <td>
                            <button
                              type="button"
                              className="row-delete"
                              title={`Remove ${h.symbol} from sleeve`}
                              aria-label={`Remove ${h.symbol} from ${sleeve.name}`}
                              onClick={(e) => {
                                const refocus = holdFocusPlace(e.currentTarget);
                                void removeFrom(sleeve.sleeveId, h.symbol)().then(refocus);
                              }}
                            >
                              ✕
                            </button>
                          </td>
                        </tr>
                      );
                    })}
                </>
              )}
            </SleeveDropZone>
          );
        })}
        <tfoot>
          <tr className="sleeves-total">
            <td />
            <td>Total Sleeved</td>
            <td className="numeric">{formatDollarsCents(state.sleevedTotal)}</td>
            <td className="numeric">
              <Gain cell={allTimeGainCell(total.gain, total.percent)} />
            </td>
            <td className="numeric">{formatPercent(shares.sleeved)}</td>
            <td className="numeric">{sleeved.length}</td>
            <td className="numeric">
              <Gain cell={rangeReturnCell(combinedRangeReturn(returns))} />
            </td>
            <td />
          </tr>
        </tfoot>
      </table>
      <button type="button" className="zarn-btn zarn-btn--primary zarn-btn--sm new-sleeve-btn" onClick={() => state.setCreateSleeveOpen(true)}>
        + New sleeve
      </button>
      {sleeves.length > 0 && (
        <CapitalDropZone
          title="Unsleeved Capital"
          portfolioTotal={state.portfolioTotal}
          items={state.unsleeved}
          totalValue={unsleevedValue}
          percent={shares.unsleeved}
          emptyCopy="All symbols are sleeved."
          target={{ kind: 'unsleeve' }}
          renderChip={(item) => (
            <Fragment key={item.symbol}>
              {chip(
                item.symbol,
                undefined,
                <>
                  <span className="chip-value">{formatDollars(item.value)}</span>
                  {item.category && <span className="chip-tag">{categoryTag(item.category)}</span>}
                </>,
              )}
            </Fragment>
          )}
        />
      )}
      {pending !== 0 && (
        <p className="structure-pending-line">
          Pending activity {formatDollarsCents(pending)}: not yet settled, counted in the account total, in no sleeve and not in
          the shares above.
        </p>
      )}
      {state.unsleeved.length > 0 && <p className="structure-hint">{unsleevedHint(state.unsleeved.length, keyLabel)}</p>}
      {deleting && (
        <ConfirmDialog
          title="Delete sleeve?"
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            // Closed once the sleeve is gone, so that the focus finds the next sleeve's row.
            void state.sleeveActions.deleteSleeve(deleting.sleeveId).then(() => setDeleting(null));
          }}
        >
          <p>
            <strong>{deleting.name}</strong> is deleted; its holdings stay in the portfolio as unsleeved capital.
          </p>
        </ConfirmDialog>
      )}
    </>
  );
}
