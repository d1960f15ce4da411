export interface VisibleLines {
  total: boolean;
  flowAdjusted: boolean;
  inMarket: boolean;
  ballast: boolean;
  sp500: boolean;
}

export type LineKey = keyof VisibleLines;

export const visibleLinesKey = 'zarn:performanceVisibleLines';

export const defaultVisibleLines: VisibleLines = {
  total: true,
  flowAdjusted: false,
  inMarket: false,
  ballast: false,
  sp500: true,
};

const lineKeys = Object.keys(defaultVisibleLines) as LineKey[];

/** A stored object is laid over the defaults; anything else (or a broken text) gives the defaults. */
export function parseVisibleLines(raw: string | null): VisibleLines {
  if (raw === null) return { ...defaultVisibleLines };
  let stored: unknown;
  try {
    stored = JSON.parse(raw);
  } catch {
    return { ...defaultVisibleLines };
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...defaultVisibleLines };
  const lines = { ...defaultVisibleLines };
  for (const key of lineKeys) {
    const value = (stored as Record<string, unknown>)[key];
    if (typeof value === 'boolean') lines[key] = value;
  }
  return lines;
}
