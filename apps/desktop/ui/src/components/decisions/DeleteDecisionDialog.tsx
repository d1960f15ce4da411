import { Modal } from '../Modal';

interface Props {
  label: string;
  busy: boolean;
  onCancel: () => void;
  onDelete: () => void;
}

export function DeleteDecisionDialog({ label, busy, onCancel, onDelete }: Props) {
  return (
    <Modal title="Delete allocation decision?" className="decision-delete-modal" onClose={() => !busy && onCancel()}>
        <p>
          <strong>{label}</strong>
        </p>
        <p>
          This removes the confirmed decision and its leg attributions. The underlying transactions are kept and the
          proposal will surface again on the next <em>Scan transactions</em>.
        </p>
        <div className="modal-actions">
          <button type="button" className="zarn-btn zarn-btn--sm" disabled={busy} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="zarn-btn zarn-btn--sm zarn-btn--danger" disabled={busy} onClick={onDelete}>
            {busy ? 'Deleting…' : 'Delete'}
          </button>
        </div>
    </Modal>
  );
}
