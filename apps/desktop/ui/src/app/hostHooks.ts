import { useQueries, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';
import { hasBridge, withSource } from '../bridge';
import type { ArgsOf, ResultOf } from '../commands';
import type { QueryCommand } from '../hostCommands';
import { hostQuery, sendWrite, type KeySource, type WriteCommand } from '../hostQueries';

/** One read of the page, asked for while `enabled` and the page runs in the program. */
export function useHostQuery<C extends QueryCommand>(source: KeySource, cmd: C, args: ArgsOf<C>, enabled = true) {
  return useQuery({ ...hostQuery(source, cmd, args), enabled: enabled && hasBridge() });
}

/** The reads of one command with each of `argsList`, in that order. */
export function useHostQueries<C extends QueryCommand>(source: KeySource, cmd: C, argsList: readonly ArgsOf<C>[], enabled = true) {
  return useQueries({ queries: argsList.map((args) => ({ ...hostQuery(source, cmd, args), enabled: enabled && hasBridge() })) });
}

/** `fresh`: ask the host even when an answer is kept. */
export type HostRead = <C extends QueryCommand>(cmd: C, args: ArgsOf<C>, options?: { fresh?: boolean }) => Promise<ResultOf<C>>;
export type HostWrite = <C extends WriteCommand>(cmd: C, args: ArgsOf<C>) => Promise<ResultOf<C>>;

/** A read's kept answer, or the host's when none is kept (`source` null: sent without one). */
export function useHostRead(source: KeySource): HostRead {
  const client = useQueryClient();
  return useCallback<HostRead>(
    (cmd, args, options) => client.fetchQuery({ ...hostQuery(source, cmd, args), ...(options?.fresh ? { staleTime: 0 } : {}) }),
    [client, source],
  );
}

/** A command that may write, sent for `source` (null: without one); what it changes is asked again. */
export function useHostWrite(source: KeySource): HostWrite {
  const client = useQueryClient();
  return useCallback<HostWrite>(
    (cmd, args) => sendWrite(client, cmd, source === null ? args : withSource(args, source)),
    [client, source],
  );
}

const dayMs = 24 * 60 * 60 * 1000;

/**
 * The host reads "today" as the UTC date: at its change every kept answer
 * may be out of date, as after a write that changes everything.
 */
export function useNewDayMakesAnswersStale(): void {
  const client = useQueryClient();
  useEffect(() => {
    let timer = 0;
    const waitForTomorrow = () => {
      timer = window.setTimeout(() => {
        void client.invalidateQueries();
        waitForTomorrow();
      }, dayMs - (Date.now() % dayMs));
    };
    waitForTomorrow();
    return () => window.clearTimeout(timer);
  }, [client]);
}

/**
 * Runs `work` once the frame that shows what is rendered now has been drawn
 * (as the frame after it begins); the returned function calls it off.
 */
function afterTheNextFrame(work: () => void): () => void {
  let handle = window.requestAnimationFrame(() => {
    handle = window.requestAnimationFrame(work);
  });
  return () => window.cancelAnimationFrame(handle);
}

/**
 * True once nothing the page asked for is on its way and the screen showing
 * the answers has been drawn: the first screen is up, and what it does not
 * need may be asked. (The window's engine has no idle callback: frames are
 * what it is sure to give.)
 */
export function useIdleAfterStart(): boolean {
  const client = useQueryClient();
  const [idle, setIdle] = useState(false);
  useEffect(() => {
    if (idle) return;
    let cancel: (() => void) | undefined;
    const check = () => {
      cancel?.();
      cancel = client.isFetching() === 0 ? afterTheNextFrame(() => setIdle(true)) : undefined;
    };
    const unsubscribe = client.getQueryCache().subscribe(check);
    check();
    return () => {
      unsubscribe();
      cancel?.();
    };
  }, [client, idle]);
  return idle;
}
