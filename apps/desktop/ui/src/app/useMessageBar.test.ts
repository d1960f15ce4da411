// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useMessageBar } from './useMessageBar';

afterEach(() => vi.useRealTimers());

describe('useMessageBar', () => {
  it("keeps a newer message for its own time, whatever an older message's timer says", () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useMessageBar());
    act(() => result.current.showMessage('✓ Unsleeved VTI', 2000));
    act(() => vi.advanceTimersByTime(1500));
    act(() => result.current.showMessage("Created category 'Tech Growth'.", 3000));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current.message).toBe("Created category 'Tech Growth'.");
    act(() => vi.advanceTimersByTime(2000));
    expect(result.current.message).toBe('');
  });

  it('keeps a message without a delay until the next one', () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useMessageBar());
    act(() => result.current.showMessage('✓ Portfolio exported (2 holdings)', 15_000));
    act(() => result.current.showMessage('Renaming…'));
    act(() => vi.advanceTimersByTime(20_000));
    expect(result.current.message).toBe('Renaming…');
  });
});
