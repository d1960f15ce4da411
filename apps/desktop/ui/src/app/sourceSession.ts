import { useRef, type MutableRefObject } from 'react';
import { bindSource, type InvokeForSource } from '../bridge';
import type { DataSource } from '../records';

// Which database the loaders read, and how many times it has changed. A load
// remembers the epoch it started in; an answer that arrives after the source
// changed is dropped, so one database's rows never show under the other.
export interface SourceSession {
  source: DataSource;
  epoch: number;
}

export type SessionRef = MutableRefObject<SourceSession>;

export function useSourceSession(initial: DataSource): SessionRef {
  return useRef<SourceSession>({ source: initial, epoch: 0 });
}

export function startSession(ref: SessionRef, source: DataSource): void {
  ref.current = { source, epoch: ref.current.epoch + 1 };
}

export interface Load {
  call: InvokeForSource;
  live: () => boolean;
}

export function beginLoad(ref: SessionRef): Load {
  const { source, epoch } = ref.current;
  return { call: bindSource(source), live: () => ref.current.epoch === epoch };
}
