import { useState } from 'react';
import { Modal } from '../../components/Modal';

interface Props {
  isOpen: boolean;
  title: string;
  placeholder: string;
  onSubmit: (text: string) => void;
  onCancel: () => void;
}

export function TextPromptDialog({ isOpen, title, placeholder, onSubmit, onCancel }: Props) {
  const [text, setText] = useState('');
  if (!isOpen) return null;
  const submit = () => {
    const trimmed = text.trim();
    if (trimmed === '') return;
    onSubmit(trimmed);
    setText('');
  };
  const cancel = () => {
    setText('');
    onCancel();
  };
  return (
    <Modal title={title} onClose={cancel} overlayClassName="text-prompt-overlay" boxClassName="text-prompt" headingLevel="h4">
      <input
        autoFocus
        placeholder={placeholder}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') submit();
        }}
      />
      <div className="text-prompt__actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={cancel}>
          Cancel
        </button>
        <button type="button" className="text-prompt__add" onClick={submit}>
          Add
        </button>
      </div>
    </Modal>
  );
}
