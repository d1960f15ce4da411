import { useCallback, useEffect, useRef, useState } from 'react';

/**
 * What the page says to a screen reader when an action's outcome has no live
 * region of its own (its control is gone, or it is drawn where none was). The
 * region is emptied first, so that the same outcome twice is heard twice.
 */
export function useAnnouncer() {
  const [announcement, setAnnouncement] = useState('');
  const frame = useRef<number | undefined>(undefined);
  const announce = useCallback((text: string) => {
    if (frame.current !== undefined) cancelAnimationFrame(frame.current);
    setAnnouncement('');
    frame.current = requestAnimationFrame(() => {
      frame.current = undefined;
      setAnnouncement(text);
    });
  }, []);
  useEffect(() => () => {
    if (frame.current !== undefined) cancelAnimationFrame(frame.current);
  }, []);
  return { announcement, announce };
}

export type Announce = ReturnType<typeof useAnnouncer>['announce'];
