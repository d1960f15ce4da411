import { useCallback, useMemo, useState } from 'react';
import { hasBridge, openFileDialog } from '../../bridge';
import { type ActionDialogKind, classifyCommandError, CommandFailure } from '../../errors';
import type { BenchmarkStatus, DataSource, EnrichmentResult, FileDialogOptions, TransactionImportResult } from '../../records';
import { idleStatus, type ActionStatus } from './settings';

// How a Settings action runs, one status line per action: the demo gate, the
// file dialog, a question, the call, and its outcome or failure.

export interface SnapshotResult {
  lastDate: string | null;
  totalSnapshots: number;
}

export interface SettingsStatuses {
  transactions: ActionStatus<TransactionImportResult>;
  yields: ActionStatus<EnrichmentResult>;
  backup: ActionStatus<never>;
  restore: ActionStatus<never>;
  enrichment: ActionStatus<EnrichmentResult>;
  reset: ActionStatus<never>;
  snapshot: ActionStatus<SnapshotResult>;
  benchmark: ActionStatus<BenchmarkStatus>;
}

export type Key = keyof SettingsStatuses;
export type ResultOfKey<K extends Key> = SettingsStatuses[K] extends ActionStatus<infer T> ? T : never;

const initial: SettingsStatuses = {
  transactions: idleStatus,
  yields: idleStatus,
  backup: idleStatus,
  restore: idleStatus,
  enrichment: idleStatus,
  reset: idleStatus,
  snapshot: idleStatus,
  benchmark: idleStatus,
};

export const csvFilter = [{ name: 'CSV Files', extensions: ['csv'] }];

export interface Action<K extends Key, A> {
  noun: string;
  gated: boolean;
  classify: boolean;
  busy: string;
  consoleText: string;
  /** The dialog and what its answer gives; `cancelled` is the nothing-chosen message (null: leave the status). */
  choose?: { options: FileDialogOptions; pick: (answer: string | string[] | null) => A | null; cancelled: string | null };
  /** The question asked after the choice and before the call; a no clears the action's line. */
  ask?: (arg: A) => Promise<boolean>;
  call: (arg: A) => Promise<{ message: string; result: ResultOfKey<K> | null }>;
  /** What failed, said before the cause in the user's words. */
  failure: string;
}

export function useActionRunner(dataSource: DataSource, showActionDialog: (kind: ActionDialogKind) => void) {
  const [statuses, setStatuses] = useState<SettingsStatuses>(initial);

  const run = useCallback(
    async <K extends Key, A>(key: K, action: Action<K, A>) => {
      const set = (status: ActionStatus<ResultOfKey<K>>) => setStatuses((all) => ({ ...all, [key]: status }));
      if (action.gated && dataSource === 'Demo') {
        showActionDialog('demo_readonly');
        return;
      }
      if (!hasBridge()) {
        set({ busy: false, message: `Desktop build required for ${action.noun}.`, result: null });
        return;
      }
      let arg = undefined as A;
      try {
        if (action.choose) {
          const answer = await openFileDialog(action.choose.options);
          const picked = action.choose.pick(answer);
          if (picked === null) {
            if (action.choose.cancelled !== null) set({ busy: false, message: action.choose.cancelled, result: null, neutral: true });
            else setStatuses((all) => ({ ...all, [key]: { ...all[key], message: '' } }));
            return;
          }
          arg = picked;
        }
        // An earlier outcome does not stand over a question answered no.
        if (action.ask && !(await action.ask(arg))) {
          set(idleStatus);
          return;
        }
        set({ busy: true, message: action.busy, result: null });
        const { message, result } = await action.call(arg);
        set({ busy: false, message, result });
      } catch (error) {
        console.error(action.consoleText, error);
        const kind = action.classify ? classifyCommandError(error) : null;
        if (kind) {
          set(idleStatus);
          showActionDialog(kind);
        } else {
          set({ busy: false, message: action.failure, result: null, failure: CommandFailure.of(error) });
        }
      }
    },
    [dataSource, showActionDialog],
  );

  /** Every line but `key`'s cleared: after a restore they told of the database it replaced. */
  const onlyLine = useCallback(<K extends Key>(key: K, status: SettingsStatuses[K]) => setStatuses({ ...initial, [key]: status }), []);

  return useMemo(() => ({ statuses, run, onlyLine }), [statuses, run, onlyLine]);
}

export type ActionRunner = ReturnType<typeof useActionRunner>;
