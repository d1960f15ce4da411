import type { ArgsOf, CommandName, ResultOf } from './commands';
import type { DataSource, FileDialogOptions } from './records';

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

function send<C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  const bridge = typeof window === 'undefined' ? undefined : window.__ZARN_BRIDGE__;
  if (!bridge) return Promise.reject('desktop bridge unavailable');
  return bridge.invoke(cmd, args) as Promise<ResultOf<C>>;
}

// Calls sent before anything asked for them: command -> arguments as JSON ->
// answer. An `invoke` that asks exactly the same takes the answer, once; the
// first one that asks the command anything else ends its early answers, so
// none is read after the page has moved on.
const askedAhead = new Map<string, Map<string, Promise<unknown>>>();

/** Sends the call now, for a later `invoke` of the same to take. */
export function invokeAhead<C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  const answer = send(cmd, args);
  // A refusal shows where the answer is taken; an answer nobody takes fails quietly.
  answer.catch(() => {});
  const early = askedAhead.get(cmd) ?? new Map<string, Promise<unknown>>();
  early.set(JSON.stringify(args), answer);
  askedAhead.set(cmd, early);
  return answer;
}

function takeEarly(cmd: string, args: unknown): Promise<unknown> | undefined {
  const early = askedAhead.get(cmd);
  if (!early) return undefined;
  const key = JSON.stringify(args);
  const answer = early.get(key);
  if (answer) early.delete(key);
  if (!answer || early.size === 0) askedAhead.delete(cmd);
  return answer;
}

/** Resolves with the command's JSON; rejects with the host's error text. */
export function invoke<C extends CommandName>(cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  return (takeEarly(cmd, args) as Promise<ResultOf<C>> | undefined) ?? send(cmd, args);
}

export type InvokeForSource = <C extends CommandName>(cmd: C, args: ArgsOf<C>) => Promise<ResultOf<C>>;

/** The arguments with `source` added last, so that it always wins. */
export function withSource<A extends object>(args: A, source: DataSource): A {
  return { ...args, source };
}

/** `invoke` bound to one data source. */
export function bindSource(source: DataSource): InvokeForSource {
  return (cmd, args) => invoke(cmd, withSource(args, source));
}

export function openFileDialog(options: FileDialogOptions): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}
