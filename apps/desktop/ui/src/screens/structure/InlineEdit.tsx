import { useEffect, useRef, useState } from 'react';
import { holdFocusPlace } from '../../components/focusPlace';

interface Props {
  value: string;
  /** The focus follows the renamed text once what it returns has settled. */
  onSave: (text: string) => unknown;
  isEditing: boolean;
  setIsEditing: (editing: boolean) => void;
  allowEdit?: boolean;
}

/** The renamed text, or the control that now names it when its group is folded. */
const renamedControl = (name: string) =>
  document.querySelector<HTMLElement>(`[aria-label="${CSS.escape(`Rename ${name}`)}"], [aria-label="${CSS.escape(name)}"]`);

/**
 * Click-to-edit text, or Enter on it; Escape keeps the typed text for the
 * next edit. An edit ended by the keyboard leaves the focus on the text, the
 * renamed one (or what names it) once the rename has been drawn.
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
  const save = (input: HTMLInputElement) => {
    if (text !== '' && text !== value) {
      const renamed = text;
      const byKeyboard = refocus.current;
      const back = holdFocusPlace(input, () => renamedControl(renamed));
      void Promise.resolve(onSave(renamed)).then(() => (byKeyboard ? back() : undefined));
    }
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
      onBlur={(e) => save(e.currentTarget)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          refocus.current = true;
          save(e.currentTarget);
        } else if (e.key === 'Escape') {
          refocus.current = true;
          setIsEditing(false);
        }
      }}
    />
  );
}
