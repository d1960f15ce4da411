import { useState, type FormEvent } from 'react';
import { Modal } from '../../components/Modal';
import { FailureNotice } from '../../components/FailureNotice';
import type { CommandFailure } from '../../errors';
import type { SleeveEdits } from './useSleeveActions';
import type { EditingSleeve } from './useStructure';

export function CreateSleeveDialog({
  onCancel,
  onCreate,
  failure = null,
}: {
  onCancel: () => void;
  onCreate: (name: string, role: string, notes: string) => void;
  /** Why the last Create Sleeve was refused: said here, above the buttons, while what was typed stays. */
  failure?: CommandFailure | null;
}) {
  const [name, setName] = useState('');
  const [role, setRole] = useState('');
  const [notes, setNotes] = useState('');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onCreate(name, role, notes);
  };
  return (
    <Modal title="Create Sleeve" onClose={onCancel} className="sleeve-dialog sleeve-dialog--create">
      <form onSubmit={submit} className="sleeve-form">
        <label>
          Name <span className="required-mark">*</span>
          <input name="name" required autoFocus placeholder="e.g., Core Market Exposure" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          Role <span className="optional-mark">(optional)</span>
          <input name="role" placeholder="e.g., Foundational broad equity exposure" value={role} onChange={(e) => setRole(e.target.value)} />
        </label>
        <label>
          Role Notes <span className="optional-mark">(optional)</span>
          <textarea
            name="notes"
            rows={3}
            placeholder="Describe the intent and purpose of this capital..."
            value={notes}
            onChange={(e) => setNotes(e.target.value)}
          />
        </label>
        {failure && <FailureNotice failure={failure} lead="✗" className="sleeve-form__failure" />}
        <div className="modal-actions">
          <button type="button" className="zarn-btn zarn-btn--sm" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="zarn-btn zarn-btn--accent zarn-btn--sm">
            Create Sleeve
          </button>
        </div>
      </form>
    </Modal>
  );
}

export function EditSleeveDialog({
  sleeve,
  onCancel,
  onSave,
}: {
  sleeve: EditingSleeve;
  onCancel: () => void;
  onSave: (sleeveId: string, edits: SleeveEdits) => void;
}) {
  const [name, setName] = useState(sleeve.name);
  const [role, setRole] = useState(sleeve.role);
  const [notes, setNotes] = useState(sleeve.currentNotes);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSave(sleeve.sleeveId, { name, role, notesMarkdown: notes });
  };
  return (
    <Modal title="Edit Sleeve" onClose={onCancel} className="sleeve-dialog sleeve-dialog--edit">
      <form onSubmit={submit} className="sleeve-form">
        <label>
          Name
          <input
            name="sleeveName"
            className="sleeve-form__name"
            autoFocus={sleeve.focusField === 'name'}
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        </label>
        <label>
          Role
          <input
            name="sleeveRole"
            className="sleeve-form__role"
            placeholder="e.g. Broad Equity Exposure"
            autoFocus={sleeve.focusField === 'role'}
            value={role}
            onChange={(e) => setRole(e.target.value)}
          />
        </label>
        <label>
          Notes
          <textarea
            name="notes"
            rows={5}
            placeholder="Describe the intent and allocation strategy..."
            autoFocus={sleeve.focusField === 'notes'}
            value={notes}
            onChange={(e) => setNotes(e.target.value)}
          />
        </label>
        <div className="modal-actions">
          <button type="button" className="zarn-btn zarn-btn--sm" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="zarn-btn zarn-btn--accent zarn-btn--sm">
            Save
          </button>
        </div>
      </form>
    </Modal>
  );
}
