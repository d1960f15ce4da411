import { useId } from 'react';
import './onboarding.css';

/** The notice's first button: where the focus goes once "Finish Setup" is gone; it is described by the notice's words. */
export const setupCompleteNotice = () => document.querySelector<HTMLElement>('.onboarding-toast button');

interface Props {
  onViewSleeves: () => void;
  onViewCategories: () => void;
  onDismiss: () => void;
}

export function SetupCompleteToast({ onViewSleeves, onViewCategories, onDismiss }: Props) {
  const textId = useId();
  return (
    <div className="onboarding-toast" role="status">
      <p id={textId}>Setup complete. Your portfolio now has structure.</p>
      <div className="onboarding-toast-actions">
        <button type="button" className="zarn-btn zarn-btn--sm" aria-describedby={textId} onClick={onViewSleeves}>
          View Sleeves
        </button>
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onViewCategories}>
          View Category Summary
        </button>
        <button type="button" className="link-btn onboarding-toast-dismiss" onClick={onDismiss}>
          Dismiss
        </button>
      </div>
    </div>
  );
}
