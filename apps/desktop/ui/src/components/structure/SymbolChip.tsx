import { useDraggable } from '@dnd-kit/core';
import type { ReactNode } from 'react';

interface Props {
  symbol: string;
  isSelected: boolean;
  selectedCount: number;
  /** Click with the multi-select key held. */
  onSelect: (symbol: string) => void;
  onRemove?: () => void;
  removeTitle?: string;
  multiSelectKey: (e: { metaKey: boolean; ctrlKey: boolean }) => boolean;
  draggedSymbol: string | null;
  children?: ReactNode;
}

/** A draggable symbol; its "✕" never starts a drag. */
export function SymbolChip(props: Props) {
  const { symbol, isSelected, selectedCount, onSelect, onRemove, draggedSymbol } = props;
  const { attributes, listeners, setNodeRef, isDragging } = useDraggable({ id: symbol });
  const classes = ['symbol-chip'];
  if (draggedSymbol === symbol) classes.push('symbol-chip--dragged');
  else if (isSelected) classes.push('symbol-chip--selected');
  return (
    <span
      ref={setNodeRef}
      className={classes.join(' ')}
      data-symbol-chip=""
      {...attributes}
      {...listeners}
      onClick={(e) => {
        if (props.multiSelectKey(e)) onSelect(symbol);
      }}
    >
      <span className="symbol-chip__symbol">{symbol}</span>
      {props.children}
      {isDragging && selectedCount > 1 && <span className="selection-badge">{selectedCount}</span>}
      {onRemove && !isDragging && (
        <button
          type="button"
          className="symbol-chip__remove"
          data-no-drag=""
          title={props.removeTitle ?? `Remove ${symbol}`}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            onRemove();
          }}
        >
          ✕
        </button>
      )}
    </span>
  );
}
