import type { Session } from '../session';
import { SettingsScreen } from './SettingsScreen';
import { useAccountLabelEdits } from './useAccountLabelEdits';
import { useSettingsActions } from './useSettingsActions';

/** Settings' writes: backups, restores, resets, account labels. */
export function useSettingsScreen(session: Session) {
  const { dataSource, showActionDialog } = session;
  const labelEdits = useAccountLabelEdits(dataSource);
  const actions = useSettingsActions({ dataSource, showActionDialog, afterRestore: session.positionsImport.clear });
  return { labelEdits, actions };
}

export type SettingsState = ReturnType<typeof useSettingsScreen>;

export function renderSettings({ labelEdits, actions }: SettingsState, session: Session) {
  const { positionsImport, labels, text } = session;
  return (
    <SettingsScreen
      positionsImport={positionsImport.statusAt('settings')}
      onImportPositions={() => positionsImport.importPositions('settings')}
      actions={actions}
      aliases={labels.aliases}
      accountSummaries={labels.accountSummaries}
      labelEdits={labelEdits}
      textSize={text.textSize}
      textSizeStatus={text.textSizeStatus}
      onTextSize={text.setTextSize}
      onOpenTransactionGuide={() => session.setGuide('transactions')}
    />
  );
}
