import { useState } from 'react';

interface Props {
  value: string;
  onSave: (text: string) => void;
  isEditing: boolean;
  setIsEditing: (editing: boolean) => void;
  allowEdit?: boolean;
}

/** Click-to-edit text; Escape keeps the typed text for the next edit. */
export function InlineEdit({ value, onSave, isEditing, setIsEditing, allowEdit = true }: Props) {
  const [text, setText] = useState(value);
  const save = () => {
    if (text !== '' && text !== value) onSave(text);
    setIsEditing(false);
  };
  if (!isEditing) {
    return (
      <span
        className={allowEdit ? 'inline-edit inline-edit--editable' : 'inline-edit'}
        onClick={
          allowEdit
            ? (e) => {
                e.stopPropagation();
                setIsEditing(true);
              }
            : undefined
        }
      >
        {value}
      </span>
    );
  }
  return (
    <input
      className="inline-edit__input"
      autoFocus
      value={text}
      onChange={(e) => setText(e.target.value)}
      onClick={(e) => e.stopPropagation()}
      onBlur={save}
      onKeyDown={(e) => {
        if (e.key === 'Enter') save();
        else if (e.key === 'Escape') setIsEditing(false);
      }}
    />
  );
}
