import { useCallback, useEffect, useRef, useState } from 'react';

/**
 * The one-line message bar shared by the Portfolio and Structure screens. A
 * message may clear itself after a delay; a newer message cancels the older
 * one's timer, so it is never cleared early by it.
 */
export function useMessageBar() {
  const [message, setMessage] = useState('');
  const timer = useRef<number | undefined>(undefined);

  const showMessage = useCallback((text: string, clearAfterMs?: number) => {
    window.clearTimeout(timer.current);
    timer.current = undefined;
    setMessage(text);
    if (clearAfterMs !== undefined) timer.current = window.setTimeout(() => setMessage(''), clearAfterMs);
  }, []);

  useEffect(() => () => window.clearTimeout(timer.current), []);

  return { message, showMessage };
}

export type ShowMessage = ReturnType<typeof useMessageBar>['showMessage'];
