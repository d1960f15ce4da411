import { useMemo } from 'react';
import type { AccountAlias, AccountIdSummary } from '../decisionRecords';
import type { DataSource } from '../records';
import { useHostQuery } from './hostHooks';

export function aliasMap(list: unknown): Record<string, string> {
  if (!Array.isArray(list)) return {};
  return Object.fromEntries((list as AccountAlias[]).map((a) => [a.account_id, a.display_name]));
}

const noSummaries: AccountIdSummary[] = [];

// Saved account labels and the accounts seen in the transaction history, asked for once `wanted`.
export function useAccountLabels(dataSource: DataSource, wanted: boolean) {
  const list = useHostQuery(dataSource, 'list_account_aliases', {}, wanted);
  const summaries = useHostQuery(dataSource, 'list_account_id_summary', {}, wanted);
  const aliases = useMemo(() => aliasMap(list.data), [list.data]);
  return { aliases, accountSummaries: Array.isArray(summaries.data) ? summaries.data : noSummaries };
}

export type AccountLabels = ReturnType<typeof useAccountLabels>;
