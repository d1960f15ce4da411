import { useCallback, useEffect, useState } from 'react';
import { beginLoad, type SessionRef } from '../app/sourceSession';
import { hasBridge } from '../bridge';
import type { AccountAlias, AccountIdSummary } from '../decisionRecords';
import type { DataSource } from '../records';

export function aliasMap(list: unknown): Record<string, string> {
  if (!Array.isArray(list)) return {};
  return Object.fromEntries((list as AccountAlias[]).map((a) => [a.account_id, a.display_name]));
}

// Saved account labels and the accounts seen in the transaction history.
export function useAccountLabels(session: SessionRef, dataSource: DataSource) {
  const [aliases, setAliases] = useState<Record<string, string>>({});
  const [accountSummaries, setAccountSummaries] = useState<AccountIdSummary[]>([]);

  const loadAccountAliases = useCallback(async () => {
    if (!hasBridge()) return;
    const { call, live } = beginLoad(session);
    try {
      const [list, summaries] = await Promise.all([call('list_account_aliases', {}), call('list_account_id_summary', {})]);
      if (!live()) return;
      setAliases(aliasMap(list));
      setAccountSummaries(Array.isArray(summaries) ? summaries : []);
    } catch (error) {
      console.error('failed to load account aliases', error);
    }
  }, [session]);

  useEffect(() => {
    void loadAccountAliases();
  }, [dataSource, loadAccountAliases]);

  return { aliases, accountSummaries, loadAccountAliases };
}

export type AccountLabels = ReturnType<typeof useAccountLabels>;
