import { useState } from 'react';
import { useHostWrite } from '../../app/hostHooks';
import type { DataSource } from '../../records';

/** Labels being typed per account; saved or cleared through the host, which has the labels read again. */
export function useAccountLabelEdits(dataSource: DataSource) {
  const [pendingLabels, setPendingLabels] = useState<Record<string, string>>({});
  const write = useHostWrite(dataSource);
  const drop = (accountId: string) =>
    setPendingLabels((all) => {
      const rest = { ...all };
      delete rest[accountId];
      return rest;
    });
  const type = (accountId: string, text: string) => setPendingLabels((all) => ({ ...all, [accountId]: text }));
  const save = async (accountId: string) => {
    try {
      await write('set_account_alias', {
        input: { account_id: accountId, display_name: (pendingLabels[accountId] ?? '').trim() },
      });
      drop(accountId);
    } catch (error) {
      console.error('set_account_alias failed', error);
    }
  };
  const clear = async (accountId: string) => {
    try {
      await write('delete_account_alias', { accountId });
      drop(accountId);
    } catch (error) {
      console.error('delete_account_alias failed', error);
    }
  };
  return { pendingLabels, type, save, clear };
}

export type AccountLabelEdits = ReturnType<typeof useAccountLabelEdits>;
