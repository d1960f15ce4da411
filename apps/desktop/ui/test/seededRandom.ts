// The same stream of numbers in [0, 1) on every run (mulberry32).
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** `count` ISO dates, one every `stepDays` days from `start`. */
export function isoDates(start: string, count: number, stepDays: number): string[] {
  const day = Date.parse(`${start}T00:00:00Z`);
  return Array.from({ length: count }, (_, i) => new Date(day + i * stepDays * 86_400_000).toISOString().slice(0, 10));
}
