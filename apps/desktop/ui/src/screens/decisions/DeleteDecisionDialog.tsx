import { Modal } from '../../components/Modal';

interface Props {
  label: string;
  busy: boolean;
  /** Why the last Delete failed, shown in the dialog that asked. */
  error: string | null;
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
        {error !== null && (
          <div className="decision-error" role="alert">
            {error}
          </div>
        )}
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
