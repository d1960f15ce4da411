import { BusyButton } from '../../components/BusyButton';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { OutcomeRegion } from '../../components/ImportOutcomeStatus';
import { ActionButton, MessageStatus, Section } from './SettingsParts';
import type { ResetQuestion, RestoreQuestion } from './useDatabaseActions';
import type { SettingsActions } from './useSettingsActions';

function RestoreQuestionDialog({ question }: { question: RestoreQuestion }) {
  return (
    <ConfirmDialog title="Restore this backup?" confirmLabel="Restore" onCancel={() => question.answer(false)} onConfirm={() => question.answer(true)}>
      <p className="restore-question-file">{question.file}</p>
      <p>
        Your portfolio is replaced by this backup. The current database is kept first as a safety copy named
        zarn_pre_restore_ with the date and time, in the program&apos;s data folder beside portfolio.db.
      </p>
    </ConfirmDialog>
  );
}

function ResetQuestionDialog({ question }: { question: ResetQuestion }) {
  return (
    <ConfirmDialog title="Reset all categories?" confirmLabel="Reset All Categories" onCancel={() => question.answer(false)} onConfirm={() => question.answer(true)}>
      <p>{question.text}</p>
    </ConfirmDialog>
  );
}

/** A backup of the database, where the user likes, and a restore from one, asked first. */
export function BackupSection({ actions }: { actions: SettingsActions }) {
  const s = actions.statuses;
  return (
    <Section title="Database Backup & Restore">
      <h4>Backup Database</h4>
      <p>{"Create a backup of your portfolio database. Create Backup saves it in the program's data folder, beside the portfolio; Export Backup... asks where."}</p>
      <div className="settings-buttons">
        <ActionButton status={s.backup} idle="Create Backup" busy="Creating backup..." onClick={() => void actions.backup(false)} />
        <BusyButton className="zarn-btn zarn-btn--ghost" busy={s.backup.busy} onClick={() => void actions.backup(true)}>
          Export Backup...
        </BusyButton>
      </div>
      <OutcomeRegion>
        <MessageStatus status={s.backup} inRegion />
      </OutcomeRegion>
      <div className="settings-block">
        <h4>Restore Database</h4>
        <p>Restore your database from a backup file. Your current database will be preserved as a safety backup.</p>
        <ActionButton status={s.restore} idle="Restore from Backup" busy="Restoring..." onClick={() => void actions.restore()} />
        <OutcomeRegion>
          <MessageStatus status={s.restore} inRegion />
        </OutcomeRegion>
        {actions.restoreQuestion && <RestoreQuestionDialog question={actions.restoreQuestion} />}
      </div>
    </Section>
  );
}

/** Every category cleared, asked first with what goes. */
export function ResetSection({ actions }: { actions: SettingsActions }) {
  const s = actions.statuses;
  return (
    <Section title="Reset Categories">
      <p>
        Clear all existing categories from your database. Use this before re-running enrichment if categories were imported
        incorrectly.
      </p>
      <p className="settings-warning">
        <strong>Warning:</strong> This action removes all categories. You&apos;ll need to re-run enrichment after.
      </p>
      <ActionButton
        status={s.reset}
        idle="Reset All Categories"
        busy="Resetting..."
        className="zarn-btn zarn-btn--accent"
        onClick={() => void actions.resetCategories()}
      />
      <OutcomeRegion>
        <MessageStatus status={s.reset} inRegion />
      </OutcomeRegion>
      {actions.resetQuestion && <ResetQuestionDialog question={actions.resetQuestion} />}
    </Section>
  );
}
