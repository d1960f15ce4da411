import { FailureNotice } from '../../components/FailureNotice';
import { Modal } from '../../components/Modal';
import type { CommandFailure } from '../../errors';

interface Props {
  label: string;
  busy: boolean;
  /** Why the last Delete failed, shown in the dialog that asked. */
  error: CommandFailure | null;
  onCancel: () => void;
  onDelete: () => void;
}

export function DeleteDecisionDialog({ label, busy, error, onCancel, onDelete }: Props) {
  return (
    <Modal title="Delete allocation decision?" className="decision-delete-modal" onClose={() => !busy && onCancel()}>
        <p>
          <strong>{label}</strong>
        </p>
        <p>
          This removes the confirmed decision and its leg attributions. The underlying transactions are kept and the
          proposal will surface again on the next <em>Scan transactions</em>.
        </p>
        {error !== null && <FailureNotice failure={error} className="decision-error" />}
        <div className="modal-actions">
          <button type="button" className="zarn-btn zarn-btn--sm" disabled={busy} onClick={onCancel}>
            Cancel
          </button>
          {/* Kept focusable while busy, so that a refusal finds the focus where it was. */}
          <button type="button" className="zarn-btn zarn-btn--sm zarn-btn--danger" aria-disabled={busy} onClick={() => !busy && onDelete()}>
            {busy ? 'Deleting…' : 'Delete'}
          </button>
        </div>
    </Modal>
  );
}
