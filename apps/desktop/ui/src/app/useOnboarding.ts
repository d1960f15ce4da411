import { useCallback, useState } from 'react';
import { hasBridge, invoke } from '../bridge';
import { noStepsDone, stepsFrom, type OnboardingSteps } from '../onboarding';

// Onboarding always concerns the user database, whatever source is shown.
export function useOnboarding() {
  const [onboardingState, setOnboardingState] = useState<string | null>(null);
  const [onboardingSteps, setOnboardingSteps] = useState<OnboardingSteps>(noStepsDone);
  const [setupToastVisible, setSetupToastVisible] = useState(false);

  const loadOnboardingState = useCallback(async () => {
    if (!hasBridge()) return;
    try {
      const answer = await invoke('get_onboarding_state', {});
      setOnboardingState(answer.state);
      setOnboardingSteps(stepsFrom(answer));
    } catch (error) {
      console.error('get_onboarding_state failed', error);
      setOnboardingState('no_data');
    }
  }, []);

  const markExportDone = useCallback(async () => {
    try {
      await invoke('mark_export_done', {});
    } catch (error) {
      console.error('mark_export_done failed', error);
      return;
    }
    await loadOnboardingState();
  }, [loadOnboardingState]);

  /** "Finish Setup" of the Structure screen. */
  const finishSetup = useCallback(async () => {
    try {
      await invoke('complete_onboarding', {});
    } catch (error) {
      console.error('complete_onboarding failed', error);
      return;
    }
    await loadOnboardingState();
    setSetupToastVisible(true);
  }, [loadOnboardingState]);

  const closeSetupToast = useCallback(() => setSetupToastVisible(false), []);

  return {
    onboardingState,
    onboardingSteps,
    setupToastVisible,
    loadOnboardingState,
    markExportDone,
    finishSetup,
    closeSetupToast,
  };
}
