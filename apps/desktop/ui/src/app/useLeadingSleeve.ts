import { useEffect, useMemo, useState } from 'react';
import { leadingSleeve, leadingSleeveChanges } from '../portfolio';
import type { SleeveSummary, SleeveValuePoint } from '../records';

const rotationMs = 4000;

export function useLeadingSleeve(sleeves: SleeveSummary[], valueHistory: Record<string, SleeveValuePoint[]>) {
  const changes = useMemo(() => leadingSleeveChanges(sleeves, valueHistory), [sleeves, valueHistory]);
  const [index, setIndex] = useState(0);
  const [paused, setPaused] = useState(false);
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
    names: changes.map((c) => c.name),
    onPick: setIndex,
    onPause: setPaused,
  };
}
