import { FailureNotice } from '../../components/FailureNotice';
import { Modal } from '../../components/Modal';
import type { CommandFailure } from '../../errors';
import { formatCount, formatDollarsCents, machineText } from '../../format';
import { attributedSum, legProblem, parseAmount, type DraftLeg } from './proposals';
import type { Draft } from './useProposalInbox';

interface Props {
  draft: Draft;
  busy: boolean;
  /** Why the last save was refused (the page's words) or failed; shown in the dialog, which stays open. */
  error: string | CommandFailure | null;
  onChange: (draft: Draft) => void;
  onClose: () => void;
  onSave: () => void;
  /** Where the focus goes once the confirmed proposal's card is gone. */
  focusAfter: () => HTMLElement | null;
}

function LegRows({ draft, action, onChange }: { draft: Draft; action: 'SELL' | 'BUY'; onChange: (d: Draft) => void }) {
  const setAmount = (leg: DraftLeg, text: string) =>
    onChange({ ...draft, legs: draft.legs.map((l) => (l === leg ? { ...l, amount_attributed: parseAmount(text) } : l)) });
  return (
    <>
      {draft.legs
        .filter((l) => l.action_type === action)
        .map((l) => {
          const problem = legProblem(l);
          const problemId = `attributed-problem-${machineText(l.transaction_id)}`;
          return (
            <div key={l.transaction_id} className="confirm-leg">
              <span>{l.order_date}</span>
              <span>{l.symbol}</span>
              <span>
                {formatDollarsCents(Math.abs(l.amount ?? 0))} {action === 'SELL' ? 'proceeds' : 'cost'}
              </span>
              <span>attributed</span>
              <input
                type="number"
                step="0.01"
                aria-label={`Attributed ${l.symbol} ${l.order_date}`}
                aria-invalid={problem !== null}
                aria-describedby={problem !== null ? problemId : undefined}
                defaultValue={l.amount_attributed ?? ''}
                onChange={(e) => setAmount(l, e.target.value)}
              />
              {problem !== null && (
                <span id={problemId} className="confirm-leg-problem">
                  {problem}
                </span>
              )}
            </div>
          );
        })}
    </>
  );
}

export function ConfirmDecisionDialog({ draft, busy, error, onChange, onClose, onSave, focusAfter }: Props) {
  const p = draft.proposal;
  return (
    <Modal title="Confirm allocation decision" className="confirm-decision-modal" onClose={() => !busy && onClose()} focusAfter={focusAfter}>
        <p>
          {p.source_symbols.join(', ')} → {p.destination_symbols.join(' / ')} • {formatCount(p.idle_days)} idle days
        </p>
        <label className="confirm-field">
          Name
          <input type="text" value={draft.name} onChange={(e) => onChange({ ...draft, name: e.target.value })} />
        </label>
        <label className="confirm-field">
          Notes
          <textarea rows={2} value={draft.notes} onChange={(e) => onChange({ ...draft, notes: e.target.value })} />
        </label>
        <h4>Sources (sells) — attributed {attributedSum(draft.legs, 'SELL')}</h4>
        <LegRows draft={draft} action="SELL" onChange={onChange} />
        <h4>Destinations (buys) — attributed {attributedSum(draft.legs, 'BUY')}</h4>
        <LegRows draft={draft} action="BUY" onChange={onChange} />
        {typeof error === 'string' && (
          <div className="decision-error" role="alert">
            {error}
          </div>
        )}
        {error !== null && typeof error !== 'string' && <FailureNotice failure={error} className="decision-error" />}
        {/* Kept focusable while saving: a refusal is then read out where the user pressed. */}
        <div className="modal-actions">
          <button type="button" className="zarn-btn zarn-btn--sm" aria-disabled={busy} onClick={() => !busy && onClose()}>
            Cancel
          </button>
          <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" aria-disabled={busy} onClick={() => !busy && onSave()}>
            {busy ? 'Saving…' : 'Confirm decision'}
          </button>
        </div>
    </Modal>
  );
}
