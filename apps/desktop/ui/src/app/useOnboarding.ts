import { useCallback, useEffect, useState } from 'react';
import { noStepsDone, stepsFrom } from '../onboarding';
import { useHostQuery, useHostWrite } from './hostHooks';

// Onboarding always concerns the user database, whatever source is shown.
export function useOnboarding() {
  const state = useHostQuery(null, 'get_onboarding_state', {});
  const write = useHostWrite(null);
  const [setupToastVisible, setSetupToastVisible] = useState(false);
  useEffect(() => {
    if (state.error) console.error('get_onboarding_state failed', state.error);
  }, [state.error]);

  /** Resolves with whether the step was stored. */
  const markExportDone = useCallback(async () => {
    try {
      await write('mark_export_done', {});
      return true;
    } catch (error) {
      console.error('mark_export_done failed', error);
      return false;
    }
  }, [write]);

  /** "Finish Setup" of the Structure screen; resolves with whether it was stored. */
  const finishSetup = useCallback(async () => {
    try {
      await write('complete_onboarding', {});
    } catch (error) {
      console.error('complete_onboarding failed', error);
      return false;
    }
    setSetupToastVisible(true);
    return true;
  }, [write]);

  const closeSetupToast = useCallback(() => setSetupToastVisible(false), []);

  return {
    onboardingState: state.data?.state ?? (state.status === 'error' ? 'no_data' : null),
    onboardingSteps: state.data ? stepsFrom(state.data) : noStepsDone,
    setupToastVisible,
    markExportDone,
    finishSetup,
    closeSetupToast,
  };
}
