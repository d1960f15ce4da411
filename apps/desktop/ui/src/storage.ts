import type { DataSource } from './records';
import { isTextSize, type TextSize } from './textSize';

export const dataSourceKey = 'zarn_data_source';
export const textSizeKey = 'zarn_text_size';

// Storage can throw (disabled, full, or a sandboxed origin); a preference is
// never worth stopping the page for, so every access falls back quietly.
export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // keep the in-memory value only
  }
}

export function parseDataSource(raw: string | null): DataSource {
  return raw === 'Portfolio' ? 'Portfolio' : 'Demo';
}

/** The data source the page opens with. */
export function storedDataSource(): DataSource {
  return parseDataSource(readStored(dataSourceKey));
}

export function parseTextSize(raw: string | null): TextSize {
  return raw !== null && isTextSize(raw) ? raw : 'standard';
}
