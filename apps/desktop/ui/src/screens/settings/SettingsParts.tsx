import { useState, type ReactNode } from 'react';
import { BusyButton } from '../../components/BusyButton';
import { FailureNotice } from '../../components/FailureNotice';
import { ImportOutcomeStatus } from '../../components/ImportOutcomeStatus';
import { downloadText } from '../../download';
import type { ImportOutcome } from '../../importOutcome';
import { templateCsv, templateSavedMessage, type FileColumns } from './fileColumns';
import { importMessageColour, resultMessageColour, type ActionStatus } from './settings';

// The pieces every section of Settings is made of: its frame, an action's
// button, and the status line under it.

const neutralInk = '#2d3748';

export function Status({ text, colour, background }: { text: ReactNode; colour: string; background?: string }) {
  return (
    <div className="action-status" style={{ color: colour, background }}>
      {text}
    </div>
  );
}

/** An action's failure under its button; inside an outcome region, which announces it already, it is not an alert of its own. */
function FailureStatus({ status, inRegion = false }: { status: ActionStatus; inRegion?: boolean }) {
  if (!status.failure) return null;
  return <FailureNotice failure={status.failure} lead={status.message} className="action-status" announce={!inRegion} />;
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="portfolio-section">
      <h3>{title}</h3>
      <div className="settings-body">{children}</div>
    </section>
  );
}

export function ActionButton({
  status,
  idle,
  busy,
  className = 'zarn-btn zarn-btn--primary',
  onClick,
}: {
  status: ActionStatus;
  idle: string;
  busy: string;
  className?: string;
  onClick: () => void;
}) {
  return (
    <BusyButton className={className} busy={status.busy} onClick={onClick}>
      {status.busy ? busy : idle}
    </BusyButton>
  );
}

/** The message of an import with a summary: the summary in green, else its failure or message. */
export function ImportStatus({ summary, status }: { summary: string | null; status: Pick<ActionStatus, 'message' | 'failure'> }) {
  if (summary !== null) return <Status text={summary} colour="#22863a" />;
  if (status.failure) return <FailureStatus status={{ ...status, busy: false, result: null }} inRegion />;
  return status.message !== '' ? <Status text={status.message} colour={importMessageColour(status.message)} /> : null;
}

/** An import's outcome, what it read and what it skipped, else its failure or message. */
export function OutcomeStatus({ outcome, status }: { outcome: ImportOutcome | null; status: Pick<ActionStatus, 'message' | 'failure'> }) {
  if (outcome !== null) return <ImportOutcomeStatus outcome={outcome} className="action-status" />;
  return <ImportStatus summary={null} status={status} />;
}

export function MessageStatus({ status, failWord, inRegion }: { status: ActionStatus; failWord?: 'failed' | 'Failed'; inRegion?: boolean }) {
  if (status.failure) return <FailureStatus status={status} inRegion={inRegion} />;
  if (status.message === '') return null;
  return <Status text={status.message} colour={status.neutral ? neutralInk : resultMessageColour(status.message, failWord)} />;
}

/** What a chosen file must hold, and an empty one with the right header to fill in; saving it says where it went. */
export function FileNeeds({ columns, what }: { columns: FileColumns; what: string }) {
  const [saved, setSaved] = useState(false);
  return (
    <>
      <p className="file-needs">
        The {what} needs the columns <code>{columns.needed.join(', ')}</code>; <code>{columns.optional.join(', ')}</code> are read
        when present.{' '}
        <button
          type="button"
          className="link-btn"
          onClick={() => {
            downloadText(templateCsv(columns), 'text/csv;charset=utf-8;', columns.templateName);
            setSaved(true);
          }}
        >
          Save a template ({columns.templateName})
        </button>
      </p>
      {saved && (
        <p className="file-needs-saved" role="status">
          {templateSavedMessage(columns.templateName)}
        </p>
      )}
    </>
  );
}
