import { useCallback, useState } from 'react';
import { useHostRead, useHostWrite } from '../../app/hostHooks';
import { type ActionDialogKind, classifyCommandError, CommandFailure } from '../../errors';
import type { CashFlow, DataSource } from '../../records';
import { manualFlowArgs, manualFlowProblem, unlistedFlowMessage, type FlowProblem, type ManualFlowForm } from './cashFlows';
import { rangeDays, type PerformanceRange } from './range';

/**
 * The cash flows' form and writes. The demo gate keeps the form shut on the
 * demo database; the other writes carry the source and let the program
 * refuse them.
 */
export function useCashFlowActions(dataSource: DataSource, range: PerformanceRange, showActionDialog: (kind: ActionDialogKind) => void) {
  const [flowFormOpen, setFlowFormOpen] = useState(false);
  const [flowMessage, setFlowMessage] = useState('');
  // Why the program did not store the last flow, said beside the form.
  const [flowFailure, setFlowFailure] = useState<CommandFailure | null>(null);
  const read = useHostRead(dataSource);
  const write = useHostWrite(dataSource);

  const failed = useCallback(
    (label: string, error: unknown) => {
      console.error(label, error);
      const kind = classifyCommandError(error);
      if (kind) showActionDialog(kind);
    },
    [showActionDialog],
  );

  // Closing is never gated: a form opened before a switch to Demo still closes.
  const toggleFlowForm = useCallback(() => {
    setFlowMessage('');
    setFlowFailure(null);
    if (flowFormOpen) setFlowFormOpen(false);
    else if (dataSource === 'Demo') showActionDialog('demo_readonly');
    else setFlowFormOpen(true);
  }, [flowFormOpen, dataSource, showActionDialog]);

  const addManualFlow = useCallback(
    /** Resolves with the field the form cannot be saved for, else null. */
    async (form: ManualFlowForm): Promise<FlowProblem | null> => {
      setFlowMessage('');
      setFlowFailure(null);
      const args = manualFlowArgs(form);
      if (!args) return manualFlowProblem(form);
      let added: CashFlow;
      try {
        added = await write('add_manual_cash_flow', args);
      } catch (error) {
        failed('Failed to add flow:', error);
        // a refusal the demo dialog does not explain (a flow already recorded) is said beside the form
        if (!classifyCommandError(error)) setFlowFailure(CommandFailure.of(error));
        return null;
      }
      setFlowFormOpen(false);
      try {
        const dietz = await read('get_modified_dietz', { days: rangeDays(range) });
        setFlowMessage(unlistedFlowMessage(added, dietz));
      } catch (error) {
        failed('Failed to add flow:', error);
        setFlowMessage(`✓ Flow saved for ${added.effective_date}; the flow list could not be read again.`);
      }
      return null;
    },
    [write, read, range, failed],
  );

  // The Dietz result and the flow list are asked again by the write itself.
  const changeFlow = useCallback(
    async (label: string, change: () => Promise<unknown>) => {
      try {
        await change();
      } catch (error) {
        failed(label, error);
      }
    },
    [failed],
  );

  const toggleFlow = useCallback(
    (id: number, included: boolean) => changeFlow('Toggle failed:', () => write('toggle_cash_flow_performance', { id, included: !included })),
    [changeFlow, write],
  );

  const deleteFlow = useCallback((id: number) => changeFlow('Delete failed:', () => write('delete_cash_flow', { id })), [changeFlow, write]);

  return { flowFormOpen, flowMessage, flowFailure, toggleFlowForm, addManualFlow, toggleFlow, deleteFlow };
}
