import { useDraggable } from '@dnd-kit/core';
import type { KeyboardEventHandler, PointerEventHandler, ReactNode } from 'react';
import { holdFocusPlace } from '../../components/focusPlace';
import { formatCount } from '../../format';
import { multiSelectKeyHeld } from './dnd';
import type { StructureScreenState } from './screenState';

interface Props {
  symbol: string;
  isSelected: boolean;
  selectedCount: number;
  /** Click with the multi-select key held. */
  onSelect: (symbol: string) => void;
  /** The focus moves on once what it returns has settled. */
  onRemove?: () => unknown;
  removeTitle?: string;
  /** What the "✕" removes and from where, for assistive technology. */
  removeLabel?: string;
  multiSelectKey: (e: { metaKey: boolean; ctrlKey: boolean }) => boolean;
  draggedSymbol: string | null;
  children?: ReactNode;
}

/**
 * A draggable symbol; its "✕" never starts a drag. The pointer drags the
 * whole chip; the keyboard drags its handle, which the "✕" stands beside
 * rather than inside, so no control sits within another.
 */
export function SymbolChip(props: Props) {
  const { symbol, isSelected, selectedCount, onSelect, onRemove, draggedSymbol } = props;
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, isDragging } = useDraggable({ id: symbol });
  const classes = ['symbol-chip'];
  if (draggedSymbol === symbol) classes.push('symbol-chip--dragged');
  else if (isSelected) classes.push('symbol-chip--selected');
  // The library types its listeners loosely; these are the two its sensors register.
  const { onPointerDown, onKeyDown } = (listeners ?? {}) as { onPointerDown?: PointerEventHandler; onKeyDown?: KeyboardEventHandler };
  const removeTitle = props.removeTitle ?? `Remove ${symbol}`;
  return (
    <span
      ref={setNodeRef}
      className={classes.join(' ')}
      data-symbol-chip=""
      onPointerDown={onPointerDown}
      onClick={(e) => {
        if (props.multiSelectKey(e)) onSelect(symbol);
      }}
    >
      <span ref={setActivatorNodeRef} className="symbol-chip__handle" {...attributes} onKeyDown={onKeyDown}>
        <span className="symbol-chip__symbol">{symbol}</span>
        {props.children}
        {isDragging && selectedCount > 1 && <span className="selection-badge">{formatCount(selectedCount)}</span>}
      </span>
      {onRemove && !isDragging && (
        <button
          type="button"
          className="symbol-chip__remove"
          data-no-drag=""
          title={removeTitle}
          aria-label={props.removeLabel ?? removeTitle}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            const refocus = holdFocusPlace(e.currentTarget);
            void Promise.resolve(onRemove()).then(refocus);
          }}
        >
          ✕
        </button>
      )}
    </span>
  );
}

/** What a chip holds besides its symbol: its "✕" and what it says, and what follows the symbol. */
export interface ChipParts {
  onRemove?: () => unknown;
  removeTitle?: string;
  removeLabel?: string;
  children?: ReactNode;
}

export type ChipFactory = (symbol: string, parts?: ChipParts) => JSX.Element;

/** The chips of a view, each selected and dragged as the screen's state says. */
export function symbolChips(state: Pick<StructureScreenState, 'selectedSymbols' | 'toggleSelected' | 'draggedSymbol'>): ChipFactory {
  const selected = new Set(state.selectedSymbols);
  return (symbol, parts = {}) => (
    <SymbolChip
      key={symbol}
      symbol={symbol}
      isSelected={selected.has(symbol)}
      selectedCount={state.selectedSymbols.length}
      onSelect={state.toggleSelected}
      multiSelectKey={multiSelectKeyHeld}
      draggedSymbol={state.draggedSymbol}
      {...parts}
    />
  );
}
