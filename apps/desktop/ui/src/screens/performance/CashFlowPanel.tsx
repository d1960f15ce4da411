import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { holdFocusPlace } from '../../components/focusPlace';
import { WindowedTableRows } from '../../components/WindowedRows';
import type { CommandFailure } from '../../errors';
import { actionMessageTone } from '../../holding/exportCsv';
import type { CashFlow } from '../../records';
import type { RowRange } from '../../windowing/rowWindow';
import { useRowWindow } from '../../windowing/useRowWindow';
import { flowAmountText, type FlowProblem, type ManualFlowForm } from './cashFlows';
import { FramedTable } from './FramedTable';
import { utcDateText } from './range';
import { machineText } from '../../format';

// A flow row's height before it is measured, and the rows drawn beyond the view on each side.
const flowRowEstimate = 41;
const flowOverscan = 10;

interface Props {
  /** The rows of the range's flow list, newest first; each is read as its page arrives. */
  flowCount: number;
  flowAt: (index: number) => CashFlow | undefined;
  /** Told the rows the table draws, so that their pages are asked for. */
  onRowsShown: (rows: RowRange) => void;
  formOpen: boolean;
  /** The outcome of the last add that the list does not show by itself. */
  message: string;
  /** Why the program did not store the last flow. */
  failure: CommandFailure | null;
  onToggleForm: () => void;
  /** Resolves with the field that keeps the form from being saved, else null. */
  onSave: (form: ManualFlowForm) => Promise<FlowProblem | null>;
  onToggleFlow: (id: number, included: boolean) => void;
  onDelete: (id: number) => Promise<void>;
  onImportTransactions: () => void;
}

/** Plain inputs, read only when Save is pressed; they start afresh each time the form opens. */
// After a save the form is gone: the message that reports it takes the focus.
const flowMessage = () => document.querySelector<HTMLElement>('.perf-flows .action-message');

/** A field of the form with, under it, why it cannot be saved as it stands. */
function Field({
  label,
  field,
  problem,
  children,
}: {
  label: string;
  field: FlowProblem['field'];
  problem: FlowProblem | null;
  children: (problemId: string | undefined) => ReactNode;
}) {
  const id = `flow-${field}-problem`;
  const text = problem?.field === field ? problem.text : null;
  return (
    <label className="perf-field">
      <span className="text-xs">{label}</span>
      {children(text ? id : undefined)}
      {text && (
        <span id={id} className="perf-field-problem" role="alert">
          ✗ {text}
        </span>
      )}
    </label>
  );
}

function AddFlowForm({ onSave }: Pick<Props, 'onSave'>) {
  const date = useRef<HTMLInputElement>(null);
  const type = useRef<HTMLSelectElement>(null);
  const amount = useRef<HTMLInputElement>(null);
  const desc = useRef<HTMLInputElement>(null);
  const saveButton = useRef<HTMLButtonElement>(null);
  const [problem, setProblem] = useState<FlowProblem | null>(null);
  // Enter in any field saves, as the Save button does.
  const save = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const refocus = holdFocusPlace(saveButton.current ?? event.currentTarget, flowMessage);
    void onSave({
      date: date.current?.value ?? '',
      flowType: type.current?.value ?? 'deposit',
      amountText: amount.current?.value ?? '',
      description: desc.current?.value ?? '',
    }).then((found) => {
      setProblem(found);
      // The field to mend takes the focus; its problem is read out with it.
      if (found) ({ date, flowType: type, amount })[found.field].current?.focus();
      else return refocus();
    });
  };
  return (
    <form className="perf-frame perf-flow-form" aria-label="Add manual flow" onSubmit={save} noValidate>
      <Field label="Date" field="date" problem={problem}>
        {(problemId) => (
          // The form opens on its first field.
          <input
            ref={date}
            id="flow-date"
            type="date"
            min="1900-01-01"
            max="2100-12-31"
            className="text-sm"
            defaultValue={utcDateText(new Date())}
            aria-invalid={problemId ? true : undefined}
            aria-describedby={problemId}
            autoFocus
          />
        )}
      </Field>
      <Field label="Type" field="flowType" problem={problem}>
        {(problemId) => (
          <select ref={type} id="flow-type" className="text-sm" defaultValue="deposit" aria-invalid={problemId ? true : undefined} aria-describedby={problemId}>
            <option value="deposit">Deposit</option>
            <option value="withdrawal">Withdrawal</option>
          </select>
        )}
      </Field>
      <Field label="Amount ($)" field="amount" problem={problem}>
        {(problemId) => (
          <input
            ref={amount}
            id="flow-amount"
            type="number"
            step="0.01"
            placeholder="10000"
            className="text-sm perf-flow-amount"
            aria-invalid={problemId ? true : undefined}
            aria-describedby={problemId}
          />
        )}
      </Field>
      <label className="perf-field">
        <span className="text-xs">Description</span>
        <input ref={desc} id="flow-desc" type="text" placeholder="Optional note" className="text-sm perf-flow-desc" />
      </label>
      <button ref={saveButton} type="submit" className="zarn-btn zarn-btn--primary zarn-btn--sm">
        Save
      </button>
    </form>
  );
}

interface RowProps extends Pick<Props, 'onToggleFlow' | 'onDelete'> {
  flow: CashFlow;
  rowRef: (el: HTMLElement | null) => void;
}

function FlowRow({ flow, rowRef, onToggleFlow, onDelete }: RowProps) {
  const amount = flow.amount ?? 0;
  return (
    <tr ref={rowRef} className={flow.included_in_performance ? undefined : 'perf-flow--excluded'} data-focus-row="">
      <td className="perf-flow-date">{flow.effective_date}</td>
      <td>
        <span className={`text-xs perf-flow-type ${flow.flow_type === 'deposit' ? 'perf-flow-type--deposit' : 'perf-flow-type--other'}`}>
          {flow.flow_type}
        </span>
        {flow.status === 'processing' && <span className="text-2xs perf-flow-processing">processing</span>}
      </td>
      <td className="numeric perf-flow-amount-cell" style={{ color: amount < 0 ? '#dc2626' : '#16a34a' }}>
        {flowAmountText(flow.amount)}
      </td>
      <td className="text-xs perf-flow-note perf-flow-desc-cell">{flow.description || '—'}</td>
      <td className="text-xs perf-flow-note">{flow.account_id || '—'}</td>
      <td className="text-xs perf-flow-note">{flow.source}</td>
      <td>
        <input
          type="checkbox"
          aria-label={`Include flow of ${flow.effective_date}`}
          checked={flow.included_in_performance}
          onChange={() => onToggleFlow(flow.id, flow.included_in_performance)}
        />
      </td>
      <td className="text-md">
        <button
          type="button"
          className="perf-flow-delete"
          title="Delete flow"
          aria-label={`Delete flow of ${flow.effective_date}, ${flowAmountText(flow.amount)}`}
          onClick={(e) => {
            const refocus = holdFocusPlace(e.currentTarget);
            void onDelete(flow.id).then(refocus);
          }}
        >
          x
        </button>
      </td>
    </tr>
  );
}

/** A row whose page is still on its way. */
function PendingFlowRow({ rowRef }: Pick<RowProps, 'rowRef'>) {
  return (
    <tr ref={rowRef} className="perf-flow--pending">
      <td colSpan={8}>…</td>
    </tr>
  );
}

export function CashFlowPanel(props: Props) {
  const { flowCount, flowAt, onRowsShown, formOpen, message, failure, onToggleForm, onSave, onToggleFlow, onDelete, onImportTransactions } = props;
  const win = useRowWindow<HTMLTableSectionElement>(flowCount, flowRowEstimate, flowOverscan);
  const { start, end } = win.range;
  useEffect(() => onRowsShown({ start, end }), [start, end, onRowsShown]);
  return (
    <div className="perf-flows" data-focus-list="">
      <div className="perf-flows-header">
        <h3 className="text-base perf-heading perf-heading--flush">External Flows (Deposits/Withdrawals)</h3>
        <button type="button" className="zarn-btn zarn-btn--secondary zarn-btn--sm" onClick={onToggleForm}>
          {formOpen ? 'Cancel' : 'Add Manual Flow'}
        </button>
        <a
          href="#import-transactions"
          className="perf-flows-link"
          onClick={(e) => {
            e.preventDefault();
            onImportTransactions();
          }}
        >
          Import Fidelity Transactions
        </a>
      </div>
      {message !== '' && (
        <div className={`action-message action-message--${actionMessageTone(message)}`} role="status" tabIndex={-1}>
          {message}
        </div>
      )}
      {failure && <FailureNotice failure={failure} lead="✗ Flow not saved:" className="action-message action-message--error" />}
      {formOpen && <AddFlowForm onSave={onSave} />}
      {flowCount > 0 ? (
        <FramedTable
          bodyWindow={win}
          head={
            <>
              <th>Date</th>
              <th>Type</th>
              <th>Amount</th>
              <th>Description</th>
              <th>Account</th>
              <th>Source</th>
              <th>Included</th>
              <th>
                <span className="visually-hidden">Delete</span>
              </th>
            </>
          }
        >
          <WindowedTableRows
            win={win}
            columns={8}
            rowKey={(i) => flowAt(i)?.id ?? `pending-${machineText(i)}`}
            row={(i, ref) => {
              const flow = flowAt(i);
              return flow ? <FlowRow flow={flow} rowRef={ref} onToggleFlow={onToggleFlow} onDelete={onDelete} /> : <PendingFlowRow rowRef={ref} />;
            }}
          />
        </FramedTable>
      ) : (
        <div className="perf-flows-empty">
          No external flows recorded yet.
          <p className="text-sm">Import a Fidelity Activity CSV or add manual entries to track deposits and withdrawals.</p>
        </div>
      )}
    </div>
  );
}
