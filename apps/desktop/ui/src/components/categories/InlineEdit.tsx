import { useEffect, useRef, useState } from 'react';

interface Props {
  value: string;
  onSave: (text: string) => void;
  isEditing: boolean;
  setIsEditing: (editing: boolean) => void;
  allowEdit?: boolean;
}

/**
 * Click-to-edit text, or Enter on it; Escape keeps the typed text for the
 * next edit. An edit ended by the keyboard leaves the focus on the text.
 */
export function InlineEdit({ value, onSave, isEditing, setIsEditing, allowEdit = true }: Props) {
  const [text, setText] = useState(value);
  const label = useRef<HTMLSpanElement>(null);
  const refocus = useRef(false);
  useEffect(() => {
    if (isEditing || !refocus.current) return;
    refocus.current = false;
    label.current?.focus();
  }, [isEditing]);
  const save = () => {
    if (text !== '' && text !== value) onSave(text);
    setIsEditing(false);
  };
  if (!isEditing) {
    const start = () => setIsEditing(true);
    return allowEdit ? (
      <span
        ref={label}
        className="inline-edit inline-edit--editable"
        role="button"
        tabIndex={0}
        aria-label={`Rename ${value}`}
        onClick={(e) => {
          e.stopPropagation();
          start();
        }}
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          e.preventDefault();
          start();
        }}
      >
        {value}
      </span>
    ) : (
      <span className="inline-edit">{value}</span>
    );
  }
  return (
    <input
      className="inline-edit__input"
      aria-label={`New name for ${value}`}
      autoFocus
      value={text}
      onChange={(e) => setText(e.target.value)}
      onClick={(e) => e.stopPropagation()}
      onBlur={save}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          refocus.current = true;
          save();
        } else if (e.key === 'Escape') {
          refocus.current = true;
          setIsEditing(false);
        }
      }}
    />
  );
}
