import { KeyboardCode, PointerSensor, type KeyboardCoordinateGetter } from '@dnd-kit/core';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { isMac } from './drops';
import { centredOn, nextZone } from './keyboardDrag';

const mac = isMac(typeof navigator === 'undefined' ? undefined : navigator);

export function multiSelectKeyHeld(e: { metaKey: boolean; ctrlKey: boolean }): boolean {
  return mac ? e.metaKey : e.ctrlKey;
}

/** Primary button only; a press with the multi-select key held selects instead of dragging. */
export class ChipPointerSensor extends PointerSensor {
  static activators = [
    {
      eventName: 'onPointerDown' as const,
      handler: ({ nativeEvent }: ReactPointerEvent) =>
        nativeEvent.isPrimary && nativeEvent.button === 0 && !multiSelectKeyHeld(nativeEvent),
    },
  ];
}

const forward: string[] = [KeyboardCode.Down, KeyboardCode.Right];
const backward: string[] = [KeyboardCode.Up, KeyboardCode.Left];

/** The arrow keys carry a symbol from one drop zone to the next instead of a few pixels at a time. */
export const zoneToZone: KeyboardCoordinateGetter = (event, { context, currentCoordinates }) => {
  const step = forward.includes(event.code) ? 1 : backward.includes(event.code) ? -1 : 0;
  const dragged = context.collisionRect;
  if (step === 0 || !dragged) return undefined;
  event.preventDefault();
  const zones = context.droppableContainers.getEnabled().flatMap((c) => {
    const rect = context.droppableRects.get(c.id);
    return rect ? [{ id: c.id, rect }] : [];
  });
  const zone = nextZone(zones, context.over?.id ?? null, dragged, step);
  return zone ? centredOn(zone.rect, dragged) : currentCoordinates;
};
