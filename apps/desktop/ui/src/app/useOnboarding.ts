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

  const markExportDone = useCallback(async () => {
    try {
      await write('mark_export_done', {});
    } catch (error) {
      console.error('mark_export_done failed', error);
    }
  }, [write]);

  /** "Finish Setup" of the Structure screen. */
  const finishSetup = useCallback(async () => {
    try {
      await write('complete_onboarding', {});
    } catch (error) {
      console.error('complete_onboarding failed', error);
      return;
    }
    setSetupToastVisible(true);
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
