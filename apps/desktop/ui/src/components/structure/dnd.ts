import { PointerSensor } from '@dnd-kit/core';
import type { PointerEvent as ReactPointerEvent } from 'react';
import { isMac } from '../../structure/drops';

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
