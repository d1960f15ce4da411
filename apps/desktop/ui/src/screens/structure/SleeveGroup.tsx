import { useDroppable } from '@dnd-kit/core';
import { useRef, type KeyboardEvent, type ReactNode } from 'react';
import { holdFocusPlace, refocusWhenLost } from '../../components/focusPlace';
import { formatCount, formatDollarsCents, formatPercent } from '../../format';
import type { PortfolioSymbolRow, SleeveSummary } from '../../records';
import { allTimeGainCell, holdingGainCell, type GainCell } from './cells';
import { dropTargetId } from './drops';
import { accountsText, allTimeGain, shareOfSleeve, sleeveHoldings } from './groupings';
import type { StructureScreenState } from './screenState';
import { Gain, Notes } from './SleeveCells';
import { SleeveChart, type SleeveSeriesMaps } from './SleeveChart';
import { chartModes } from './sleeveChartModel';
import type { ChipFactory } from './SymbolChip';

/** A symbol's chip, with a remove button when it can be taken out of where it is. */

type Field = 'name' | 'role' | 'notes';

interface Props {
  state: StructureScreenState;
  sleeve: SleeveSummary;
  index: number;
  holdings: readonly PortfolioSymbolRow[];
  series: SleeveSeriesMaps;
  /** The sleeve's share, rounded with the others'. */
  share: number;
  rangeReturn: GainCell | null;
  chip: ChipFactory;
  onDelete: (sleeve: SleeveSummary) => void;
}

function SleeveDropZone({ sleeveId, children }: { sleeveId: string; children: (isOver: boolean) => ReactNode }) {
  const target = { kind: 'sleeve' as const, sleeveId };
  const { setNodeRef, isOver } = useDroppable({ id: dropTargetId(target), data: target });
  return <tbody ref={setNodeRef}>{children(isOver)}</tbody>;
}

/** One sleeve: its row, a drop target for symbols, and once expanded its chart and its holdings. */
export function SleeveGroup({ state, sleeve, index, holdings, series, share, rangeReturn, chip, onDelete }: Props) {
  const expanded = !!state.expandedSleeves[sleeve.sleeveId];
  const own = sleeveHoldings(holdings, sleeve);
  const gain = allTimeGain(own);
  const sleeveValue = sleeve.totalValue ?? 0;
  const mode = chartModes.find((m) => m.mode === state.sleeveChartMode);
  const toggle = useRef<HTMLButtonElement>(null);
  // Once its last symbol is gone the sleeve's rows are too: its own toggle goes
  // on, never a button of another sleeve (nor its own Delete).
  const removeFrom = (symbol: string) => async () => {
    const last = own.length === 1;
    const removed = await state.sleeveActions.removeSymbolFromSleeve(sleeve.sleeveId, symbol);
    if (removed && last) await refocusWhenLost(() => toggle.current);
    return removed;
  };
  const edit = (field: Field) =>
    state.setEditingSleeve({
      sleeveId: sleeve.sleeveId,
      name: sleeve.name,
      role: sleeve.role ?? '',
      currentNotes: sleeve.notesMarkdown ?? '',
      focusField: field,
    });
  // The notes hold their own more/less button, so the keyboard reaches their edit through the name's dialog.
  const keyboardEdit = (field: Field) =>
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
  const editable = (field: Field, content: ReactNode, className: string) =>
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
    <SleeveDropZone sleeveId={sleeve.sleeveId}>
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
                ref={toggle}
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
            <td className="numeric">{formatPercent(share)}</td>
            <td className="numeric">{formatCount(own.length)}</td>
            <td className="numeric">
              <Gain cell={rangeReturn} />
            </td>
            <td>
              <button
                type="button"
                className="row-delete"
                title="Delete sleeve"
                aria-label={`Delete sleeve ${sleeve.name}`}
                onClick={(e) => {
                  e.stopPropagation();
                  if (!state.sleeveActions.refuseDemo()) onDelete(sleeve);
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
                      {chip(h.symbol, { onRemove: removeFrom(h.symbol), removeLabel: `Remove ${h.symbol} from ${sleeve.name}` })}
                    </span>
                    <span className="sleeve-detail">{h.description}</span>
                  </td>
                  <td className="numeric">{formatDollarsCents(value)}</td>
                  <td className="numeric">
                    <Gain cell={holdingGainCell(h.totalGainLoss, h.gainLossPercent)} />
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
                        void removeFrom(h.symbol)().then(refocus);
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
}
