import { useState } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { Modal } from '../../components/Modal';
import type { CommandFailure } from '../../errors';

interface Props {
  isOpen: boolean;
  title: string;
  placeholder: string;
  /** A refusal keeps the dialog open with the typed text, the refusal inside it. */
  onSubmit: (text: string) => Promise<CommandFailure | null> | void;
  onCancel: () => void;
}

export function TextPromptDialog({ isOpen, title, placeholder, onSubmit, onCancel }: Props) {
  const [text, setText] = useState('');
  const [failure, setFailure] = useState<CommandFailure | null>(null);
  if (!isOpen) return null;
  const submit = async () => {
    const trimmed = text.trim();
    if (trimmed === '') return;
    const refused = await onSubmit(trimmed);
    setFailure(refused ?? null);
    if (!refused) setText('');
  };
  const cancel = () => {
    setText('');
    setFailure(null);
    onCancel();
  };
  return (
    <Modal title={title} onClose={cancel} overlayClassName="text-prompt-overlay" boxClassName="text-prompt" headingLevel="h4">
      <input
        autoFocus
        placeholder={placeholder}
        value={text}
        aria-label={title}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') void submit();
        }}
      />
      {failure && <FailureNotice failure={failure} />}
      <div className="text-prompt__actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={cancel}>
          Cancel
        </button>
        <button type="button" className="text-prompt__add" onClick={() => void submit()}>
          Add
        </button>
      </div>
    </Modal>
  );
}
