import { useEffect, useMemo, useState } from 'react';
import { leadingSleeve, leadingSleeveChanges } from '../portfolio';
import type { SleevePerformancePoint, SleeveSummary } from '../records';

const rotationMs = 4000;

export function useLeadingSleeve(sleeves: SleeveSummary[], performance: Record<string, SleevePerformancePoint[]>) {
  const changes = useMemo(() => leadingSleeveChanges(sleeves, performance), [sleeves, performance]);
  const [index, setIndex] = useState(0);
  // The rotation waits while the pointer is over the card or the focus is in
  // it, and stays stopped once the user stops it.
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const [stopped, setStopped] = useState(false);
  const paused = hovered || focused || stopped;
  const count = changes.length;

  useEffect(() => {
    if (index >= count && index !== 0) setIndex(0);
  }, [index, count]);

  useEffect(() => {
    if (count < 2 || paused) return;
    const timer = window.setInterval(() => setIndex((i) => (i + 1) % count), rotationMs);
    return () => window.clearInterval(timer);
  }, [count, paused]);

  return {
    sleeve: leadingSleeve(sleeves, changes, index),
    count,
    index,
    paused,
    stopped,
    names: changes.map((c) => c.name),
    onPick: setIndex,
    onHover: setHovered,
    onFocusInside: setFocused,
    onStop: setStopped,
  };
}
