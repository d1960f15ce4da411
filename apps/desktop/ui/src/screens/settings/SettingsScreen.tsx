import { useState, type ReactNode } from 'react';
import type { PositionsImportStatus } from '../../app/usePositionsImport';
import { BusyButton } from '../../components/BusyButton';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { FailureNotice } from '../../components/FailureNotice';
import { holdFocusPlace } from '../../components/focusPlace';
import { ImportOutcomeStatus, OutcomeRegion } from '../../components/ImportOutcomeStatus';
import type { AccountIdSummary } from '../../decisionRecords';
import { downloadText } from '../../download';
import { positionsOutcome, transactionsOutcome, type ImportOutcome } from '../../importOutcome';
import { capitalize, textSizes, type TextSize } from '../../textSize';
import { lookupColumns, templateCsv, templateSavedMessage, yieldsColumns, type FileColumns } from './fileColumns';
import { importMessageColour, resultMessageColour, yieldsSummaryLine, type ActionStatus } from './settings';
import type { AccountLabelEdits, ResetQuestion, RestoreQuestion, SettingsActions } from './useSettingsActions';
import './settings.css';

const neutralInk = '#2d3748';

interface Props {
  positionsImport: PositionsImportStatus;
  onImportPositions: () => void;
  actions: SettingsActions;
  aliases: Record<string, string>;
  accountSummaries: readonly AccountIdSummary[];
  labelEdits: AccountLabelEdits;
  textSize: TextSize;
  textSizeStatus: string;
  onTextSize: (size: TextSize) => void;
  onOpenTransactionGuide: () => void;
}

function Status({ text, colour, background }: { text: ReactNode; colour: string; background?: string }) {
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

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="portfolio-section">
      <h3>{title}</h3>
      <div className="settings-body">{children}</div>
    </section>
  );
}

function ActionButton({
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
function ImportStatus({ summary, status }: { summary: string | null; status: Pick<ActionStatus, 'message' | 'failure'> }) {
  if (summary !== null) return <Status text={summary} colour="#22863a" />;
  if (status.failure) return <FailureStatus status={{ ...status, busy: false, result: null }} inRegion />;
  return status.message !== '' ? <Status text={status.message} colour={importMessageColour(status.message)} /> : null;
}

/** An import's outcome, what it read and what it skipped, else its failure or message. */
function OutcomeStatus({ outcome, status }: { outcome: ImportOutcome | null; status: Pick<ActionStatus, 'message' | 'failure'> }) {
  if (outcome !== null) return <ImportOutcomeStatus outcome={outcome} className="action-status" />;
  return <ImportStatus summary={null} status={status} />;
}

function MessageStatus({ status, failWord, inRegion }: { status: ActionStatus; failWord?: 'failed' | 'Failed'; inRegion?: boolean }) {
  if (status.failure) return <FailureStatus status={status} inRegion={inRegion} />;
  if (status.message === '') return null;
  return <Status text={status.message} colour={status.neutral ? neutralInk : resultMessageColour(status.message, failWord)} />;
}

/** What a chosen file must hold, and an empty one with the right header to fill in; saving it says where it went. */
function FileNeeds({ columns, what }: { columns: FileColumns; what: string }) {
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

function AccountLabels({ aliases, accountSummaries, labelEdits }: Pick<Props, 'aliases' | 'accountSummaries' | 'labelEdits'>) {
  return (
    <>
      <p>
        Fidelity&apos;s transaction CSVs only carry a raw account ID (e.g. <code>123456789</code>) — no human-readable name
        like the positions CSV does. Label each account once and every Decision row, Sankey hover, and future transaction
        view will show the friendly name.
      </p>
      {accountSummaries.length === 0 ? (
        <div className="empty-state">No account IDs yet — import transaction CSVs from the section above to see them here.</div>
      ) : (
        <div className="framed-table">
          <table className="zarn-table account-labels">
            <thead>
              <tr>
                <th>Account ID</th>
                <th>Label</th>
                <th>Symbols seen</th>
                <th className="numeric">Txns</th>
                <th>Last txn</th>
                <th>
                  <span className="visually-hidden">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {accountSummaries.map((a) => {
                const saved = aliases[a.account_id];
                const pending = labelEdits.pendingLabels[a.account_id];
                const label = `Label for ${a.account_id}`;
                // Kept focusable when there is nothing to save: a disabled button would drop the focus after a save.
                const savable = pending !== undefined && pending !== (saved ?? '');
                const save = () => {
                  if (savable) void labelEdits.save(a.account_id);
                };
                return (
                  <tr key={a.account_id}>
                    <td className="mono-figure">{a.account_id}</td>
                    <td>
                      <input
                        type="text"
                        placeholder="e.g. Rollover IRA"
                        aria-label={label}
                        value={pending ?? saved ?? ''}
                        onChange={(e) => labelEdits.type(a.account_id, e.target.value)}
                        onKeyDown={(e) => {
                          if (e.key === 'Enter') save();
                        }}
                      />
                    </td>
                    <td className="account-symbols">{a.top_symbols.slice(0, 5).join(', ')}</td>
                    <td className="numeric">{a.txn_count}</td>
                    <td className="account-last">{a.most_recent_date ?? '—'}</td>
                    <td>
                      <button type="button" className="zarn-btn zarn-btn--sm" aria-disabled={!savable} onClick={save}>
                        Save
                      </button>
                      {saved !== undefined && (
                        <button
                          type="button"
                          className="zarn-btn zarn-btn--sm"
                          style={{ marginLeft: 6 }}
                          onClick={(e) => {
                            const refocus = holdFocusPlace(e.currentTarget, () => document.querySelector(`input[aria-label="${label}"]`));
                            void labelEdits.clear(a.account_id).then(refocus);
                          }}
                        >
                          Clear
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}

export function SettingsScreen(props: Props) {
  const { positionsImport, actions } = props;
  const s = actions.statuses;
  return (
    <div className="settings-screen">
      <Section title="Import Data">
        <h4>Import Latest CSVs</h4>
        <p>Import CSV files from Fidelity to update your portfolio data and calculate gain/loss values.</p>
        <BusyButton className="zarn-btn zarn-btn--primary" busy={positionsImport.busy} onClick={props.onImportPositions}>
          {positionsImport.busy ? 'Importing...' : 'Select & Import CSVs'}
        </BusyButton>
        <OutcomeRegion>
          <OutcomeStatus
            outcome={positionsImport.summary ? positionsOutcome(positionsImport.summary) : null}
            status={positionsImport}
          />
        </OutcomeRegion>
        <div id="import-transactions" className="settings-block">
          <h4>
            Import Transaction History (Fidelity CSV){' '}
            <button type="button" className="link-btn" onClick={props.onOpenTransactionGuide}>
              How to export from Fidelity
            </button>
          </h4>
          <p>Used to compute flow-adjusted performance. Transactions refine gain attribution — snapshots are always authoritative.</p>
          <ActionButton
            status={s.transactions}
            idle="Select & Import Transaction CSVs"
            busy="Importing..."
            onClick={() => void actions.importTransactions()}
          />
          <OutcomeRegion>
            <OutcomeStatus
              outcome={s.transactions.result ? transactionsOutcome(s.transactions.result) : null}
              status={s.transactions}
            />
          </OutcomeRegion>
        </div>
        <div className="settings-block">
          <h4>Import Yields Data</h4>
          <p>Import yields CSV to populate dividend and interest income calculations for the Yields tab.</p>
          <FileNeeds columns={yieldsColumns} what="yields file" />
          <ActionButton
            status={s.yields}
            idle="Select & Import Yields CSV"
            busy="Importing yields..."
            onClick={() => void actions.importYields()}
          />
          <OutcomeRegion>
            <ImportStatus summary={s.yields.result ? yieldsSummaryLine(s.yields.result) : null} status={s.yields} />
          </OutcomeRegion>
        </div>
      </Section>
      <Section title="Account Labels">
        <AccountLabels aliases={props.aliases} accountSummaries={props.accountSummaries} labelEdits={props.labelEdits} />
      </Section>
      <Section title="Portfolio Snapshots">
        <p>
          Create a manual snapshot of your portfolio to track its state at a specific point in time. Snapshots are
          automatically created when you import new CSV files.
        </p>
        <ActionButton
          status={s.snapshot}
          idle="Create Manual Snapshot"
          busy="Creating snapshot..."
          className="zarn-btn zarn-btn--accent"
          onClick={() => void actions.createSnapshot()}
        />
        <OutcomeRegion>
          <MessageStatus status={s.snapshot} failWord="Failed" inRegion />
        </OutcomeRegion>
        {s.snapshot.result && s.snapshot.result.totalSnapshots > 0 && (
          <Status
            colour="#2d3748"
            background="#f0fdf4"
            text={
              <>
                <strong>Snapshots recorded:</strong> {s.snapshot.result.totalSnapshots}
                {s.snapshot.result.lastDate && ` | Last snapshot: ${s.snapshot.result.lastDate}`}
              </>
            }
          />
        )}
      </Section>
      <Section title="Benchmark Data">
        <h4>Fetch S&amp;P 500 Benchmark Data</h4>
        <p>Download S&amp;P 500 historical prices for the snapshot date range to enable performance comparison with your portfolio.</p>
        <ActionButton
          status={s.benchmark}
          idle="Fetch S&P 500 Benchmark Data"
          busy="Fetching..."
          onClick={() => void actions.fetchBenchmark()}
        />
        {s.benchmark.result ? (
          <Status text={s.benchmark.message} colour="#166534" background="#f0fdf4" />
        ) : (
          <MessageStatus status={{ ...s.benchmark, neutral: true }} />
        )}
      </Section>
      <Section title="Database Backup & Restore">
        <h4>Backup Database</h4>
        <p>Create a backup of your portfolio database. Saved to Application Support by default.</p>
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
      <Section title="Enrich with Categories & Market Data">
        <p>Import categories, dividend yields, and PE ratios from the lookup CSV. This enhances all tabs with enriched data.</p>
        <p className="settings-tip">
          <strong>Tip:</strong> Run this after importing Fidelity CSVs to populate categories and market data.
        </p>
        <FileNeeds columns={lookupColumns} what="lookup file" />
        <ActionButton status={s.enrichment} idle="Enrich with Lookup CSV" busy="Enriching..." onClick={() => void actions.enrich()} />
        <OutcomeRegion>
          <MessageStatus status={s.enrichment} inRegion />
        </OutcomeRegion>
      </Section>
      <Section title="Appearance">
        <div className="text-size-row">
          <span className="text-size-label">Text Size</span>
          {textSizes.map((size) => (
            <button
              key={size}
              type="button"
              className={`text-size-btn${props.textSize === size ? ' active' : ''}`}
              aria-pressed={props.textSize === size}
              onClick={() => props.onTextSize(size)}
            >
              {capitalize(size)}
            </button>
          ))}
        </div>
        <p>Scales body text across the app. Some controls remain fixed for layout stability.</p>
        <div className={`text-size-status${props.textSizeStatus ? ' shown' : ''}`}>{props.textSizeStatus || '\u00a0'}</div>
      </Section>
      <Section title="About">
        <p>
          <strong>ZARN // Terminal</strong> - Swiss-precise portfolio management with neobrutalist clarity
        </p>
        <p>
          Built with a GTK and WebKitGTK desktop window shell, a C++ back end and the React library for fast, secure
          portfolio analysis and tracking.
        </p>
      </Section>
    </div>
  );
}
