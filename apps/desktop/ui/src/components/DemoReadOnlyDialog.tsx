import { Modal } from './Modal';

export function DemoReadOnlyDialog({ onClose, onSwitch }: { onClose: () => void; onSwitch: () => void }) {
  return (
    <Modal title="Demo Portfolio is Read Only" onClose={onClose}>
      <p>
        The demo portfolio is a read-only preview. Switch to My Portfolio to import, organise and manage your own data.
      </p>
      <div className="modal-actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onClose}>
          Close
        </button>
        <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={onSwitch}>
          Switch to My Portfolio
        </button>
      </div>
    </Modal>
  );
}
