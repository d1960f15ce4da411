import { useCallback } from 'react';

/**
 * Shows a message in the shared one-line message bar. Each message clears
 * itself after its own delay, and an older timer also clears a newer message.
 */
export function useShowMessage(setMessage: (text: string) => void) {
  return useCallback(
    (text: string, clearAfterMs?: number) => {
      setMessage(text);
      if (clearAfterMs !== undefined) window.setTimeout(() => setMessage(''), clearAfterMs);
    },
    [setMessage],
  );
}

export type ShowMessage = ReturnType<typeof useShowMessage>;
