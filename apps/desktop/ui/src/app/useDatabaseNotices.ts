import { useCallback, useEffect, useState } from 'react';
import { hasBridge, invoke } from '../bridge';
import { CommandFailure } from '../errors';
import type { DatabaseNotice } from '../hostRecords';
import { useHostWrite } from './hostHooks';

/** What the notices above every screen show and do. */
export interface DatabaseNotices {
  notices: DatabaseNotice[];
  /** The copy being restored, while its restore runs. */
  restoring: string | null;
  /** What the last restore from a notice answered: its message, or why it failed. */
  outcome: string;
  failure: CommandFailure | null;
  restore: (file: string) => void;
}

/**
 * What the user must know of the user database (a damaged file with the
 * copies that can replace it, an empty one kept aside), asked once `ready`:
 * the check reads the whole file, so it waits for the first screen. A check
 * that fails tells nothing. A restore from a notice asks again afterwards.
 */
export function useDatabaseNotices(ready: boolean): DatabaseNotices {
  const [notices, setNotices] = useState<DatabaseNotice[]>([]);
  const [restoring, setRestoring] = useState<string | null>(null);
  const [outcome, setOutcome] = useState('');
  const [failure, setFailure] = useState<CommandFailure | null>(null);
  const writeUser = useHostWrite(null);
  useEffect(() => {
    if (!ready || !hasBridge()) return;
    let current = true;
    invoke('check_database_file', {}).then(
      (found) => {
        if (current) setNotices(found);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [ready]);

  const restore = useCallback(
    (file: string) => {
      setRestoring(file);
      setOutcome('');
      setFailure(null);
      writeUser('restore_database', { backupFilePath: file })
        .then(
          async (message) => {
            setOutcome(message);
            setNotices(await invoke('check_database_file', {}));
          },
          (error: unknown) => setFailure(CommandFailure.of(error)),
        )
        .finally(() => setRestoring(null));
    },
    [writeUser],
  );
  return { notices, restoring, outcome, failure, restore };
}
