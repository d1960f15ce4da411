import { useCallback, useEffect, useRef, useState } from 'react';
import type { CommandFailure } from '../errors';

/** A command's failure on the bar: what failed, and why. */
export interface BarFailure {
  lead: string;
  failure: CommandFailure;
}

/**
 * The one-line message bar shared by the Portfolio and Structure screens: a
 * message or a failure. A message may clear itself after a delay; a newer one
 * cancels the older one's timer, so it is never cleared early by it.
 */
export function useMessageBar() {
  const [message, setMessage] = useState('');
  const [failure, setFailure] = useState<BarFailure | null>(null);
  const timer = useRef<number | undefined>(undefined);

  const show = useCallback((text: string, shown: BarFailure | null, clearAfterMs?: number) => {
    window.clearTimeout(timer.current);
    timer.current = undefined;
    setMessage(text);
    setFailure(shown);
    if (clearAfterMs !== undefined)
      timer.current = window.setTimeout(() => {
        setMessage('');
        setFailure(null);
      }, clearAfterMs);
  }, []);

  const showMessage = useCallback((text: string, clearAfterMs?: number) => show(text, null, clearAfterMs), [show]);
  // A failure stays until the next message: its fold must be there to open.
  const showFailure = useCallback((lead: string, shown: CommandFailure) => show('', { lead, failure: shown }), [show]);

  useEffect(() => () => window.clearTimeout(timer.current), []);

  return { message, failure, showMessage, showFailure };
}

export type ShowMessage = ReturnType<typeof useMessageBar>['showMessage'];
export type ShowFailure = ReturnType<typeof useMessageBar>['showFailure'];
