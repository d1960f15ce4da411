import { useState } from 'react';
import { useHostRead, useHostWrite } from '../../app/hostHooks';
import type { ActionRunner } from './actionRunner';
import { firstPath, resetCategoriesQuestion, resetOutcomeText } from './settings';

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

/**
 * What Settings does to the user's database as a whole: a backup, a restore
 * and the reset of every category, the last two asked first.
 */
export function useDatabaseActions({ run, onlyLine }: ActionRunner, afterRestore: () => void) {
  const [restoreQuestion, setRestoreQuestion] = useState<RestoreQuestion | null>(null);
  const [resetQuestion, setResetQuestion] = useState<ResetQuestion | null>(null);
  // Sent without a source: the host applies them to the user's database.
  const writeUser = useHostWrite(null);
  const readUser = useHostRead(null);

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
        onlyLine('restore', { busy: true, message: '', result: null });
        afterRestore();
        return { message, result: null };
      },
      failure: 'Restore failed:',
    });

  const resetCategories = () =>
    run('reset', {
      noun: 'reset',
      gated: true,
      classify: true,
      busy: 'Resetting categories...',
      consoleText: 'reset_categories failed',
      ask: async () => askThrough<ResetQuestion>(setResetQuestion, { text: resetCategoriesQuestion(await readUser('get_portfolio_data', {})) }),
      call: async () => ({ message: resetOutcomeText(await writeUser('reset_categories', {})), result: null }),
      failure: 'Reset failed.',
    });

  return { restoreQuestion, resetQuestion, backup, restore, resetCategories };
}
