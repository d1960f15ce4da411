import type { ActionDialogKind } from '../../errors';
import type { DataSource } from '../../records';
import { useActionRunner } from './actionRunner';
import { useDatabaseActions } from './useDatabaseActions';
import { useHistoryActions } from './useHistoryActions';
import { useImportActions } from './useImportActions';

interface Options {
  dataSource: DataSource;
  showActionDialog: (kind: ActionDialogKind) => void;
  /** After a restore: the outcome lines shown elsewhere no longer hold either. */
  afterRestore: () => void;
}

// Each write has what it changed asked again (a restore: everything of the
// user's database), so no action reloads anything itself.
export function useSettingsActions({ dataSource, showActionDialog, afterRestore }: Options) {
  const runner = useActionRunner(dataSource, showActionDialog);
  return {
    statuses: runner.statuses,
    ...useImportActions(runner),
    ...useDatabaseActions(runner, afterRestore),
    ...useHistoryActions(runner, dataSource),
  };
}

export type SettingsActions = ReturnType<typeof useSettingsActions>;
