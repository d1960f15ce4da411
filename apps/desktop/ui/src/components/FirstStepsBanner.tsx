import { positionsOutcome } from '../importOutcome';
import { stepsDoneCount, type OnboardingSteps } from '../onboarding';
import type { HoldingsImportResult } from '../records';
import { refocusWhenLost, shownTab } from './focusPlace';
import { ImportOutcomeStatus } from './ImportOutcomeStatus';
import './onboarding.css';
import { formatCount } from '../format';

interface Props {
  steps: OnboardingSteps;
  /** The upload that led here: what it did not read is said here, where the upload began. */
  imported: HoldingsImportResult | null;
  onContinue: () => void;
}

export function FirstStepsBanner({ steps, imported, onContinue }: Props) {
  const structureDone = steps.stepStructureDone;
  const outcome = imported ? positionsOutcome(imported) : null;
  return (
    <section className="onboarding-banner" aria-label="First Steps">
      <div className="onboarding-banner-header">
        <span className="onboarding-banner-title">First Steps</span>
        <span className="onboarding-banner-progress">{formatCount(stepsDoneCount(steps))} of 3 done</span>
      </div>
      <div className="onboarding-banner-steps">
        <span className="onboarding-mini-step done">✓ Export positions</span>
        <span className="onboarding-mini-step done">✓ Upload CSVs</span>
        <span className={`onboarding-mini-step${structureDone ? ' done' : ''}`}>
          {structureDone ? '✓' : '○'} Configure structure
          {!structureDone && (
            <button
              type="button"
              className="zarn-btn zarn-btn--accent zarn-btn--sm banner-continue"
              onClick={() => {
                onContinue();
                void refocusWhenLost(shownTab);
              }}
            >
              Continue setup
            </button>
          )}
        </span>
      </div>
      {outcome && outcome.notes.length > 0 && <ImportOutcomeStatus outcome={outcome} className="onboarding-step-status" />}
    </section>
  );
}
