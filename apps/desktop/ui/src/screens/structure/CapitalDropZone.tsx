import { useDroppable } from '@dnd-kit/core';
import type { ReactNode } from 'react';
import { formatDollarsCents, formatPercent } from '../../format';
import { dropTargetId, type DropTarget } from './drops';
import { zoneTotals } from './groupings';

interface Props<T extends { symbol: string; value: number }> {
  title: string;
  totalValue?: number;
  percent?: number;
  portfolioTotal: number;
  items: readonly T[];
  emptyCopy: string;
  renderChip: (item: T) => ReactNode;
  target: DropTarget;
}

/** A dashed box of holdings as chips, and a drop target. */
export function CapitalDropZone<T extends { symbol: string; value: number }>(props: Props<T>) {
  const { setNodeRef, isOver } = useDroppable({ id: dropTargetId(props.target), data: props.target });
  const { total, percent } = zoneTotals(props.items, props.portfolioTotal, props.totalValue, props.percent);
  const items = [...props.items].sort((a, b) => b.value - a.value);
  return (
    <div ref={setNodeRef} className={`capital-drop-zone${isOver ? ' capital-drop-zone--over' : ''}`}>
      <div className="capital-drop-zone__heading">
        {props.title}: {formatDollarsCents(total)} ({formatPercent(percent)})
      </div>
      {items.length > 0 ? (
        <div className="capital-drop-zone__chips">{items.map((item) => props.renderChip(item))}</div>
      ) : (
        <div className="capital-drop-zone__empty">{props.emptyCopy}</div>
      )}
    </div>
  );
}
