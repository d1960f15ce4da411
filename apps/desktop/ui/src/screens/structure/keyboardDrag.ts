import type { SleeveSummary } from '../../records';
import { draggedSymbolOf, isDropTarget } from './drops';

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Zone<Id> {
  id: Id;
  rect: Box;
}

/**
 * The drop zone one step on in reading order (top to bottom, then left to
 * right) from the zone the dragged symbol is over, or from its place when it
 * is over none; undefined at either end.
 */
export function nextZone<Id>(zones: readonly Zone<Id>[], overId: Id | null, from: Box, step: 1 | -1): Zone<Id> | undefined {
  const ordered = [...zones].sort((a, b) => a.rect.top - b.rect.top || a.rect.left - b.rect.left);
  const at = ordered.findIndex((z) => z.id === overId);
  if (at >= 0) return ordered[at + step];
  const later = (z: Zone<Id>) => z.rect.top > from.top || (z.rect.top === from.top && z.rect.left > from.left);
  return step === 1 ? ordered.find(later) : ordered.filter((z) => !later(z)).pop();
}

/** Where the dragged box's top left goes so that it sits centred on the zone. */
export function centredOn(zone: Box, dragged: Box): { x: number; y: number } {
  return {
    x: zone.left + zone.width / 2 - dragged.width / 2,
    y: zone.top + zone.height / 2 - dragged.height / 2,
  };
}

/** A drop zone as a listener hears it. */
export function dropZoneName(data: unknown, sleeves: readonly SleeveSummary[]): string {
  if (!isDropTarget(data)) return 'an area that takes no symbols';
  switch (data.kind) {
    case 'sleeve':
      return `sleeve ${sleeves.find((s) => s.sleeveId === data.sleeveId)?.name ?? ''}`.trim();
    case 'unsleeve':
      return 'Unsleeved Capital';
    case 'uncategorize':
      return 'Uncategorized Capital';
    case 'category':
      return data.type === null ? `category ${data.category}` : `type ${data.type} in category ${data.category}`;
  }
}

interface Moment {
  active: { id: string | number };
  over: { data: { current?: unknown } } | null;
}

/** What the live region says while a symbol is carried by the keyboard or the pointer. */
export function dragAnnouncements(sleeves: readonly SleeveSummary[]) {
  const where = (over: Moment['over']) => (over ? dropZoneName(over.data.current, sleeves) : null);
  return {
    onDragStart: ({ active }: Pick<Moment, 'active'>) => `Picked up ${draggedSymbolOf(active)}.`,
    onDragOver: ({ active, over }: Moment) => {
      const zone = where(over);
      const symbol = draggedSymbolOf(active);
      return zone ? `${symbol} is over ${zone}.` : `${symbol} is over no drop area.`;
    },
    onDragEnd: ({ active, over }: Moment) => {
      const zone = where(over);
      const symbol = draggedSymbolOf(active);
      return zone ? `${symbol} was dropped on ${zone}.` : `${symbol} was put back: it was over no drop area.`;
    },
    onDragCancel: ({ active }: Pick<Moment, 'active'>) => `Moving ${draggedSymbolOf(active)} was cancelled; it stays where it was.`,
  };
}

export const dragInstructions =
  'To move a symbol, press Space or Enter on it. The arrow keys then carry it from one sleeve or category to the next; ' +
  'Space or Enter drops it there, and Escape puts it back.';
