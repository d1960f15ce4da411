import { useCallback, useState } from 'react';

/**
 * The one-line message of the Structure screen. Each message clears itself
 * after its own delay, and an older timer also clears a newer message.
 */
export function useActionMessage() {
  const [message, setMessage] = useState('');
  const show = useCallback((text: string, clearAfterMs?: number) => {
    setMessage(text);
    if (clearAfterMs !== undefined) window.setTimeout(() => setMessage(''), clearAfterMs);
  }, []);
  return { message, show };
}

export type ShowMessage = ReturnType<typeof useActionMessage>['show'];

/** Tone of a message bar: a leading check mark succeeds, a cross fails. */
export function messageTone(text: string): 'success' | 'error' | 'neutral' {
  if (text.startsWith('✓')) return 'success';
  if (text.startsWith('✗')) return 'error';
  return 'neutral';
}
