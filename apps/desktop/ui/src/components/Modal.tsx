import { useRef, type ReactNode } from 'react';

/**
 * A backdrop that closes on a click begun and ended on it: a press inside the
 * box that is dragged out (selecting a field's text) closes nothing.
 */
export function Backdrop({ className, onClose, children }: { className: string; onClose: () => void; children: ReactNode }) {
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

/** Backdrop and box: a click on the backdrop closes, clicks inside the box do not. */
export function Modal({ onClose, className, children }: { onClose: () => void; className?: string; children: ReactNode }) {
  return (
    <Backdrop className="modal-overlay" onClose={onClose}>
      <div className={className ? `modal ${className}` : 'modal'} role="dialog">
        {children}
      </div>
    </Backdrop>
  );
}
