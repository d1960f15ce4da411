import type { DataSource, OnboardingState } from './records';

export type AppState = 'LOADING' | 'NO_DATA' | 'HAS_DATA' | 'ONBOARDED';

export interface OnboardingSteps {
  stepExportDone: boolean;
  stepImportDone: boolean;
  stepStructureDone: boolean;
}

export const noStepsDone: OnboardingSteps = {
  stepExportDone: false,
  stepImportDone: false,
  stepStructureDone: false,
};

export function stepsFrom(answer: OnboardingState): OnboardingSteps {
  return {
    stepExportDone: answer.step_export_done,
    stepImportDone: answer.step_import_done,
    stepStructureDone: answer.step_structure_done,
  };
}

/** Any state the program sends other than "no_data" and "has_data" counts as onboarded. */
export function appState(onboardingState: string | null): AppState {
  if (onboardingState === null) return 'LOADING';
  if (onboardingState === 'no_data') return 'NO_DATA';
  if (onboardingState === 'has_data') return 'HAS_DATA';
  return 'ONBOARDED';
}

/** The demo database never needs first steps. */
export function needsFirstSteps(state: AppState, source: DataSource): boolean {
  return state === 'NO_DATA' && source === 'Portfolio';
}

export function stepsDoneCount(steps: OnboardingSteps): number {
  return [steps.stepExportDone, steps.stepImportDone, steps.stepStructureDone].filter(Boolean).length;
}
