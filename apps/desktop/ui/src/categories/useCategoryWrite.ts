import { useCallback, useMemo } from 'react';
import { useHostWrite } from '../app/hostHooks';
import type { StructureContext } from '../app/structureContext';
import { classifyCommandError, CommandFailure } from '../errors';

/**
 * What every category write shares: the gate that refuses the demo source
 * before anything is sent, the two ways to send, and how a failure is told.
 */
export function useCategoryWrite({ dataSource, showActionDialog, showMessage, showFailure }: StructureContext) {
  const write = useHostWrite(dataSource);
  // Sent without a source, as ever: the host applies them to the user's database.
  const writeUser = useHostWrite(null);

  const demoGate = useCallback(() => {
    if (dataSource !== 'Demo') return false;
    showActionDialog('demo_readonly');
    return true;
  }, [dataSource, showActionDialog]);

  /** A failed write: the demo dialog for the demo refusal, else what failed and why. */
  const failed = useCallback(
    (logAs: string, error: unknown, lead: string) => {
      console.error(logAs, error);
      if (classifyCommandError(error)) {
        showMessage('');
        showActionDialog('demo_readonly');
      } else showFailure(lead, CommandFailure.of(error));
    },
    [showActionDialog, showMessage, showFailure],
  );

  return useMemo(() => ({ write, writeUser, demoGate, failed }), [write, writeUser, demoGate, failed]);
}

export type CategoryWrite = ReturnType<typeof useCategoryWrite>;
