import { useCallback, useState } from 'react';
import { useHostRead, useHostWrite } from '../../app/hostHooks';
import { chosenPaths } from '../../app/usePositionsImport';
import { hasBridge, openFileDialog } from '../../bridge';
import { type ActionDialogKind, classifyCommandError, CommandFailure } from '../../errors';
import type { BenchmarkStatus, DataSource, EnrichmentResult, FileDialogOptions, TransactionImportResult } from '../../records';
import { benchmarkMessage, enrichmentMessage, firstPath, idleStatus, resetCategoriesQuestion, type ActionStatus } from './settings';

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

type Key = keyof SettingsStatuses;
type ResultOfKey<K extends Key> = SettingsStatuses[K] extends ActionStatus<infer T> ? T : never;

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

const csvFilter = [{ name: 'CSV Files', extensions: ['csv'] }];

interface Action<K extends Key, A> {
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

interface Options {
  dataSource: DataSource;
  showActionDialog: (kind: ActionDialogKind) => void;
  /** After a restore: the outcome lines shown elsewhere no longer hold either. */
  afterRestore: () => void;
}

/** The question before a restore replaces the user's database. */
export interface RestoreQuestion {
  file: string;
  answer: (restore: boolean) => void;
}

/** The question before every symbol's category is cleared, naming what goes. */
export interface ResetQuestion {
  text: string;
  answer: (reset: boolean) => void;
}

/** Asks through a dialog held in `set`; resolves with the answer once the dialog is gone. */
function askThrough<Q extends { answer: (yes: boolean) => void }>(set: (q: Q | null) => void, question: Omit<Q, 'answer'>) {
  return new Promise<boolean>((resolve) =>
    set({
      ...question,
      answer: (yes: boolean) => {
        set(null);
        resolve(yes);
      },
    } as Q),
  );
}

// Each write has what it changed asked again (a restore: everything of the
// user's database), so no action reloads anything itself.
export function useSettingsActions({ dataSource, showActionDialog, afterRestore }: Options) {
  const [statuses, setStatuses] = useState<SettingsStatuses>(initial);
  const [restoreQuestion, setRestoreQuestion] = useState<RestoreQuestion | null>(null);
  const [resetQuestion, setResetQuestion] = useState<ResetQuestion | null>(null);
  // Sent without a source: the host applies them to the user's database.
  const writeUser = useHostWrite(null);
  const withSource = useHostWrite(dataSource);
  const readSource = useHostRead(dataSource);
  const readUser = useHostRead(null);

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

  const importTransactions = () =>
    run('transactions', {
      noun: 'transaction import',
      gated: true,
      classify: true,
      busy: 'Importing transactions…',
      consoleText: 'import_transaction_csvs failed',
      choose: {
        options: { multiple: true, filters: csvFilter },
        pick: (answer) => {
          console.info('Import transaction CSV selection:', answer);
          const paths = chosenPaths(answer);
          return paths.length > 0 ? paths : null;
        },
        cancelled: 'No CSV files selected.',
      },
      call: async (csvPaths) => ({ message: '', result: await writeUser('import_transaction_csvs', { csvPaths }) }),
      failure: 'Transaction import failed:',
    });

  const importYields = () =>
    run('yields', {
      noun: 'yields import',
      gated: true,
      classify: true,
      busy: 'Importing yields…',
      consoleText: 'import_yields_from_csv failed',
      choose: {
        options: { multiple: false, filters: csvFilter },
        pick: (answer) => {
          console.info('Import yields CSV selection:', answer);
          return typeof answer === 'string' && answer !== '' ? answer : null;
        },
        cancelled: 'No CSV file selected.',
      },
      call: async (yieldsCsvPath) => ({ message: '', result: await writeUser('import_yields_from_csv', { yieldsCsvPath }) }),
      failure: 'Yields import failed.',
    });

  const backup = (exportTo: boolean) =>
    run('backup', {
      noun: 'backup',
      gated: false,
      classify: false,
      busy: 'Creating backup...',
      consoleText: 'backup_database failed',
      choose: exportTo
        ? {
            options: { directory: true, title: 'Export backup to...' },
            pick: (answer) => firstPath(answer),
            cancelled: null,
          }
        : undefined,
      call: async (backupPath: string | null) => ({
        message: await writeUser('backup_database', backupPath ? { backupPath } : {}),
        result: null,
      }),
      failure: 'Backup failed:',
    });

  const restore = () =>
    run('restore', {
      noun: 'restore',
      gated: true,
      classify: false,
      busy: 'Restoring database...',
      consoleText: 'restore_database failed',
      choose: {
        options: { multiple: false, filters: [{ name: 'Database Backup', extensions: ['db'] }], title: 'Select backup file to restore' },
        pick: firstPath,
        cancelled: 'No file selected.',
      },
      // A file that cannot be restored says so at once, before the question.
      ask: async (file) => {
        await readUser('check_backup_file', { backupFilePath: file }, { fresh: true });
        return askThrough<RestoreQuestion>(setRestoreQuestion, { file });
      },
      call: async (backupFilePath) => {
        const message = await writeUser('restore_database', { backupFilePath });
        // The other lines told of the database the restore replaced.
        setStatuses({ ...initial, restore: { busy: true, message: '', result: null } });
        afterRestore();
        return { message, result: null };
      },
      failure: 'Restore failed:',
    });

  const enrich = () =>
    run('enrichment', {
      noun: 'enrichment',
      gated: true,
      classify: true,
      busy: 'Enriching categories...',
      consoleText: 'enrich_portfolio_with_categories failed',
      choose: {
        options: {
          multiple: false,
          filters: [{ name: 'Lookup CSV', extensions: ['csv'] }],
          title: 'Select symbols_with_categories.csv',
        },
        pick: firstPath,
        cancelled: 'No file selected.',
      },
      call: async (lookupCsvPath) => {
        const result = await writeUser('enrich_portfolio_with_categories', { lookupCsvPath });
        return { message: enrichmentMessage(result), result };
      },
      failure: 'Enrichment failed.',
    });

  const resetCategories = () =>
    run('reset', {
      noun: 'reset',
      gated: true,
      classify: true,
      busy: 'Resetting categories...',
      consoleText: 'reset_categories failed',
      ask: async () => askThrough<ResetQuestion>(setResetQuestion, { text: resetCategoriesQuestion(await readUser('get_portfolio_data', {})) }),
      call: async () => ({ message: await writeUser('reset_categories', {}), result: null }),
      failure: 'Reset failed.',
    });

  const createSnapshot = () =>
    run('snapshot', {
      noun: 'snapshots',
      gated: true,
      classify: true,
      busy: 'Creating snapshot...',
      consoleText: 'create_snapshot failed',
      call: async () => {
        const created = await withSource('create_snapshot', { snapshotDate: null });
        const summary = await readSource('get_snapshots_summary', {});
        return {
          message: `✓ Snapshot created for ${created.snapshot_date}`,
          result: { lastDate: created.snapshot_date, totalSnapshots: summary.total_snapshots },
        };
      },
      failure: 'Failed to create snapshot:',
    });

  const fetchBenchmark = () =>
    run('benchmark', {
      noun: 'benchmark data',
      gated: true,
      classify: true,
      busy: 'Fetching S&P 500 data...',
      consoleText: 'Benchmark fetch failed:',
      call: async () => {
        console.info('Fetch result:', await writeUser('fetch_benchmark_data_cmd', {}));
        const status = await readSource('get_benchmark_status_cmd', { indexSymbol: '^GSPC' });
        return { message: benchmarkMessage(status), result: status };
      },
      failure: 'Failed to fetch benchmark data:',
    });

  return {
    statuses,
    restoreQuestion,
    resetQuestion,
    importTransactions,
    importYields,
    backup,
    restore,
    enrich,
    resetCategories,
    createSnapshot,
    fetchBenchmark,
  };
}

export type SettingsActions = ReturnType<typeof useSettingsActions>;

/** Labels being typed per account; saved or cleared through the host, which has the labels read again. */
export function useAccountLabelEdits(dataSource: DataSource) {
  const [pendingLabels, setPendingLabels] = useState<Record<string, string>>({});
  const write = useHostWrite(dataSource);
  const drop = (accountId: string) =>
    setPendingLabels((all) => {
      const rest = { ...all };
      delete rest[accountId];
      return rest;
    });
  const type = (accountId: string, text: string) => setPendingLabels((all) => ({ ...all, [accountId]: text }));
  const save = async (accountId: string) => {
    try {
      await write('set_account_alias', {
        input: { account_id: accountId, display_name: (pendingLabels[accountId] ?? '').trim() },
      });
      drop(accountId);
    } catch (error) {
      console.error('set_account_alias failed', error);
    }
  };
  const clear = async (accountId: string) => {
    try {
      await write('delete_account_alias', { accountId });
      drop(accountId);
    } catch (error) {
      console.error('delete_account_alias failed', error);
    }
  };
  return { pendingLabels, type, save, clear };
}

export type AccountLabelEdits = ReturnType<typeof useAccountLabelEdits>;
