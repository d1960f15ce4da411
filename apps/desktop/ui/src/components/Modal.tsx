import type { ReactNode } from 'react';

/** Backdrop and box: a click on the backdrop closes, clicks inside the box do not. */
export function Modal({ onClose, className, children }: { onClose: () => void; className?: string; children: ReactNode }) {
  return (
    <div className="modal-overlay" onClick={onClose}>
      <div className={className ? `modal ${className}` : 'modal'} role="dialog" onClick={(e) => e.stopPropagation()}>
        {children}
      </div>
    </div>
  );
}
