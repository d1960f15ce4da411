import type { ArgsOf, CommandName, DataSource, FileDialogOptions, ResultOf } from './records';

export interface ZarnBridge {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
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

/** Resolves with the command's JSON; rejects with the host's error text. */
export function invoke<C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  const bridge = typeof window === 'undefined' ? undefined : window.__ZARN_BRIDGE__;
  if (!bridge) return Promise.reject('desktop bridge unavailable');
  return bridge.invoke(cmd, args) as Promise<ResultOf<C>>;
}

export type InvokeForSource = <C extends CommandName>(cmd: C, args: ArgsOf<C>) => Promise<ResultOf<C>>;

/** `invoke` bound to one data source; `source` goes last so it always wins. */
export function bindSource(source: DataSource): InvokeForSource {
  return (cmd, args) => invoke(cmd, { ...args, source } as typeof args);
}

export function openFileDialog(options: FileDialogOptions): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}
