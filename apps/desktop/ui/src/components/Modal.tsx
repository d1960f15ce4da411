import { useId, useRef, type ReactNode } from 'react';
import { useDialogFocus } from './useDialogFocus';

/**
 * A backdrop that closes on a click begun and ended on it: a press inside the
 * box that is dragged out (selecting a field's text) closes nothing.
 */
function Backdrop({ className, onClose, children }: { className: string; onClose: () => void; children: ReactNode }) {
  const pressedHere = useRef(false);
  return (
    <div
      className={className}
      onMouseDown={(e) => {
        pressedHere.current = e.target === e.currentTarget;
      }}
      onClick={(e) => {
        if (pressedHere.current && e.target === e.currentTarget) onClose();
        pressedHere.current = false;
      }}
    >
      {children}
    </div>
  );
}

interface ModalProps {
  /** The heading, which also names the dialog. */
  title: ReactNode;
  onClose: () => void;
  className?: string;
  overlayClassName?: string;
  boxClassName?: string;
  headingLevel?: 'h3' | 'h4';
  /** Where the focus goes when the dialog's action took away what opened it and its row. */
  focusAfter?: () => HTMLElement | null;
  children: ReactNode;
}

/**
 * Backdrop and box: a click on the backdrop or Escape closes, clicks inside
 * the box do not. The box holds the keyboard while it is open and hands the
 * focus back to what opened it.
 */
export function Modal({
  title,
  onClose,
  className,
  overlayClassName = 'modal-overlay',
  boxClassName = 'modal',
  headingLevel: Heading = 'h3',
  focusAfter,
  children,
}: ModalProps) {
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useDialogFocus(box, onClose, focusAfter);
  return (
    <Backdrop className={overlayClassName} onClose={onClose}>
      <div
        ref={box}
        className={className ? `${boxClassName} ${className}` : boxClassName}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <Heading id={titleId}>{title}</Heading>
        {children}
      </div>
    </Backdrop>
  );
}
