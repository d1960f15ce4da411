import type { ReactNode } from 'react';
import type { PositionsImportStatus } from '../app/usePositionsImport';
import { positionsOutcome } from '../importOutcome';
import type { OnboardingSteps } from '../onboarding';
import { BusyButton } from './BusyButton';
import { FailureNotice } from './FailureNotice';
import { holdFocusPlace, refocusWhenLost, shownTab } from './focusPlace';
import { ImportOutcomeStatus, OutcomeRegion } from './ImportOutcomeStatus';
import './onboarding.css';
import { formatCount } from '../format';

// After an import the checklist gives way to the portfolio and its banner, which leads on.
const firstStepsBanner = () => document.querySelector<HTMLElement>('.onboarding-banner');
// Once step 1 is marked done its button is gone: the next step's goes on.
const uploadButton = () => document.querySelector<HTMLElement>('.onboarding-upload');

interface Props {
  steps: OnboardingSteps;
  importBusy: boolean;
  /** The upload's outcome, said here as well as on the Settings screen. */
  importStatus: PositionsImportStatus;
  onViewInstructions: () => void;
  onMarkExportDone: () => Promise<void>;
  onUpload: () => Promise<void>;
  onStartSetup: () => void;
  onViewDemo: () => void;
}

function Step({ n, done, label, desc, children }: { n: number; done: boolean; label: string; desc: string; children: ReactNode }) {
  return (
    <div className="onboarding-step">
      <div className={`onboarding-step-icon${done ? ' done' : ''}`}>{done ? '✓' : formatCount(n)}</div>
      <div className="onboarding-step-body">
        <div className="onboarding-step-label">{label}</div>
        <div className="onboarding-step-desc">{desc}</div>
        <div className="onboarding-step-actions">{children}</div>
      </div>
    </div>
  );
}

export function FirstStepsChecklist(props: Props) {
  const { steps } = props;
  return (
    <div className="onboarding-checklist">
      <div className="onboarding-checklist-title">First Steps</div>
      <p className="onboarding-checklist-subtitle">Your portfolio is empty. In ~10 minutes you'll have full clarity.</p>
      <div className="onboarding-steps">
        <Step n={1} done={steps.stepExportDone} label="Export positions from Fidelity" desc={'Export a "Positions" CSV from each account.'}>
          <button type="button" className="zarn-btn zarn-btn--sm" onClick={props.onViewInstructions}>
            View instructions
          </button>
          {!steps.stepExportDone && (
            <button
              type="button"
              className="zarn-btn zarn-btn--secondary zarn-btn--sm"
              onClick={(e) => {
                const refocus = holdFocusPlace(e.currentTarget, uploadButton);
                void props.onMarkExportDone().then(refocus);
              }}
            >
              Mark as done
            </button>
          )}
        </Step>
        <Step n={2} done={steps.stepImportDone} label="Upload CSVs to ZARN" desc="Upload all account CSVs at once. We'll merge and normalize.">
          <BusyButton
            className="zarn-btn zarn-btn--accent zarn-btn--sm onboarding-upload"
            busy={props.importBusy}
            onClick={(button) => {
              const refocus = holdFocusPlace(button, firstStepsBanner);
              void props.onUpload().then(refocus);
            }}
          >
            {props.importBusy ? 'Importing…' : 'Upload CSVs'}
          </BusyButton>
          <OutcomeRegion>
            {props.importStatus.summary ? (
              <ImportOutcomeStatus outcome={positionsOutcome(props.importStatus.summary)} className="onboarding-step-status" />
            ) : props.importStatus.failure ? (
              <FailureNotice failure={props.importStatus.failure} lead={props.importStatus.message} className="onboarding-step-status" announce={false} />
            ) : (
              props.importStatus.message !== '' && <span className="onboarding-step-status">{props.importStatus.message}</span>
            )}
          </OutcomeRegion>
        </Step>
        <Step
          n={3}
          done={steps.stepStructureDone}
          label="Configure categories & sleeves"
          desc={'Assign "what it is" (category) and "why you own it" (sleeve).'}
        >
          <button
            type="button"
            className="zarn-btn zarn-btn--sm"
            disabled={!steps.stepImportDone}
            onClick={() => {
              props.onStartSetup();
              void refocusWhenLost(shownTab);
            }}
          >
            Start setup
          </button>
        </Step>
      </div>
      <div className="onboarding-checklist-tip">
        Want to explore first?{' '}
        <button type="button" className="link-btn" onClick={props.onViewDemo}>
          View Demo Portfolio
        </button>
      </div>
    </div>
  );
}
