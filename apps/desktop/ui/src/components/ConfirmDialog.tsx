import type { ReactNode } from 'react';
import { Modal } from './Modal';

interface Props {
  title: string;
  children: ReactNode;
  /** The label of the button that goes ahead, red: what it does cannot be undone on screen. */
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
}

/** The question before an action that cannot be undone on screen; Escape or a click beside it cancels. */
export function ConfirmDialog({ title, children, confirmLabel, onConfirm, onCancel }: Props) {
  return (
    <Modal title={title} onClose={onCancel}>
      {children}
      <div className="modal-actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="zarn-btn zarn-btn--sm zarn-btn--danger" onClick={onConfirm}>
          {confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
