import { stepsDoneCount, type OnboardingSteps } from '../onboarding';
import './onboarding.css';

export function FirstStepsBanner({ steps, onContinue }: { steps: OnboardingSteps; onContinue: () => void }) {
  const structureDone = steps.stepStructureDone;
  return (
    <section className="onboarding-banner" aria-label="First Steps">
      <div className="onboarding-banner-header">
        <span className="onboarding-banner-title">First Steps</span>
        <span className="onboarding-banner-progress">{stepsDoneCount(steps)} of 3 done</span>
      </div>
      <div className="onboarding-banner-steps">
        <span className="onboarding-mini-step done">✓ Export positions</span>
        <span className="onboarding-mini-step done">✓ Upload CSVs</span>
        <span className={`onboarding-mini-step${structureDone ? ' done' : ''}`}>
          {structureDone ? '✓' : '○'} Configure structure
          {!structureDone && (
            <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm banner-continue" onClick={onContinue}>
              Continue setup
            </button>
          )}
        </span>
      </div>
    </section>
  );
}
