import type { ArgsOf, CommandName, ResultOf } from './commands';
import { CommandFailure } from './errors';
import type { DataSource, FileDialogOptions } from './records';

/** Hears the tables of the database a call's statements wrote, before its answer settles. */
export type WrittenTables = (tables: readonly string[]) => void;

export interface ZarnBridge {
  invoke(cmd: string, args: Record<string, unknown>, written?: WrittenTables): Promise<unknown>;
}

declare global {
  interface Window {
    __ZARN_BRIDGE__?: ZarnBridge;
  }
}

/** True inside the desktop program; false in a plain browser (web preview). */
export function hasBridge(): boolean {
  return typeof window !== 'undefined' && window.__ZARN_BRIDGE__ != null;
}

/**
 * Resolves with the command's JSON; rejects with a `CommandFailure`, never the host's bare text.
 * `written` hears the tables the call wrote, when the host names them.
 */
export function invoke<C extends CommandName>(cmd: C, args: ArgsOf<C>, written?: WrittenTables): Promise<ResultOf<C>> {
  const bridge = typeof window === 'undefined' ? undefined : window.__ZARN_BRIDGE__;
  if (!bridge) return Promise.reject(CommandFailure.of('desktop bridge unavailable'));
  return (bridge.invoke(cmd, args, written) as Promise<ResultOf<C>>).catch((rejection: unknown) => {
    throw CommandFailure.of(rejection);
  });
}

/** The arguments with `source` added last, so that it always wins. */
export function withSource<A extends object>(args: A, source: DataSource): A {
  return { ...args, source };
}

export function openFileDialog(options: FileDialogOptions): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}
