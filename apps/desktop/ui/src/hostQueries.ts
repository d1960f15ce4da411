import { QueryClient, queryOptions, type Query } from '@tanstack/react-query';
import { invoke, withSource } from './bridge';
import type { ArgsOf, CommandName, ResultOf } from './commands';
import type { QueryCommand } from './hostCommands';
import type { DataSource } from './records';

// The page's server state: every read is a query keyed by the database it
// reads, the command and its arguments, kept until a command that may write
// marks it stale. A key's database is null for the commands sent without a
// source, which the host answers from the user's database.

export type KeySource = DataSource | null;
export type HostQueryKey = readonly [KeySource, QueryCommand, object];

export function newQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        // An answer stays true until a write says otherwise.
        staleTime: Infinity,
        gcTime: Infinity,
        retry: false,
        refetchOnWindowFocus: false,
        refetchOnReconnect: false,
        // The host is local: being offline stops nothing.
        networkMode: 'always',
      },
      mutations: { networkMode: 'always' },
    },
  });
}

/** The query of one read; `source` null sends it without one. */
export function hostQuery<C extends QueryCommand>(source: KeySource, cmd: C, args: ArgsOf<C>) {
  return queryOptions<ResultOf<C>, unknown, ResultOf<C>, HostQueryKey>({
    queryKey: [source, cmd, args],
    queryFn: () => invoke(cmd, source === null ? args : withSource(args, source)),
  });
}

export type WriteCommand = Exclude<CommandName, QueryCommand>;

type KeyTest = (key: HostQueryKey) => boolean;

const sleeveSeries: readonly QueryCommand[] = [
  'get_sleeve_value_history',
  'get_sleeve_snapshot_trades',
  'get_sleeve_performance_history',
  'get_sleeve_top_member_history',
];
const decisionReads: readonly QueryCommand[] = ['list_allocation_decisions', 'propose_allocation_decisions', 'get_counterfactual', 'get_counterfactuals'];

const reads =
  (...commands: readonly QueryCommand[]): KeyTest =>
  ([, cmd]) =>
    commands.includes(cmd);
const everything: KeyTest = () => true;
const nothing: KeyTest = () => false;

// The sleeve list and the flow periods name every sleeve.
const sleeveLists: readonly QueryCommand[] = ['get_sleeves', 'get_sleeve_flows'];

/** The series of the sleeves named, besides the lists of all sleeves. */
function sleevesChanged(ids: ReadonlyArray<string | undefined>): KeyTest {
  return ([, cmd, args]) => sleeveLists.includes(cmd) || (sleeveSeries.includes(cmd) && ids.includes((args as { sleeveId?: string }).sleeveId));
}

interface SleeveMember {
  sleeveId: string;
  symbols: string[];
}

/**
 * What a command that may write can change, as a test of the reads' keys in
 * its database; a command not named here may change anything there (a price
 * fetch, say, also moves the holdings' current prices).
 * `listed` is the sleeve list as the page holds it before the write.
 */
function changedBy(cmd: WriteCommand, args: Record<string, unknown>, listed: readonly SleeveMember[]): KeyTest {
  switch (cmd) {
    case 'plugin:dialog|open':
    case 'open_downloads_folder':
    case 'backup_database':
      return nothing;
    case 'mark_export_done':
    case 'complete_onboarding':
    case 'reconcile_onboarding_state':
      return reads('get_onboarding_state');
    case 'set_account_alias':
    case 'delete_account_alias':
      return reads('list_account_aliases', 'list_account_id_summary');
    case 'add_manual_cash_flow':
    case 'delete_cash_flow':
    case 'toggle_cash_flow_performance':
      return reads('list_cash_flows', 'get_modified_dietz');
    case 'confirm_allocation_decision':
    case 'dismiss_proposal':
    case 'update_allocation_decision':
    case 'delete_allocation_decision':
      return reads(...decisionReads);
    case 'create_sleeve':
    case 'update_sleeve':
    case 'reorder_sleeves':
      return reads(...sleeveLists);
    case 'delete_sleeve':
    case 'remove_symbol_from_sleeve':
      return sleevesChanged([args.sleeveId as string]);
    case 'add_symbol_to_sleeve': {
      // The symbol leaves the sleeve it was in.
      const from = listed.find((s) => s.symbols.includes(args.symbol as string));
      return sleevesChanged([args.sleeveId as string, from?.sleeveId]);
    }
    case 'create_category':
      return reads('list_categories');
    case 'add_cashlike_inclusion':
    case 'remove_cashlike_inclusion':
      return reads('list_cashlike_inclusions');
    default:
      return everything;
  }
}

// Writes whose answer is the new value of a read without arguments: it takes
// the answer instead of being asked again.
const answeredRead: Partial<Record<WriteCommand, QueryCommand>> = {
  create_sleeve: 'get_sleeves',
  update_sleeve: 'get_sleeves',
  delete_sleeve: 'get_sleeves',
  reorder_sleeves: 'get_sleeves',
  add_symbol_to_sleeve: 'get_sleeves',
  remove_symbol_from_sleeve: 'get_sleeves',
  create_category: 'list_categories',
  rename_category: 'list_categories',
  delete_category: 'list_categories',
  add_cashlike_inclusion: 'list_cashlike_inclusions',
  remove_cashlike_inclusion: 'list_cashlike_inclusions',
};

/** The database a command acts on: its `source`, else the user's. */
function targetOf(args: object): DataSource {
  return (args as { source?: DataSource | null }).source ?? 'Portfolio';
}

function inDatabase(source: DataSource, test: KeyTest) {
  return (query: Query) => {
    const key = query.queryKey as unknown as HostQueryKey;
    const reads = key[0] === source || (key[0] === null && source === 'Portfolio');
    return reads && test(key);
  };
}

/**
 * Sends a command that may write (its arguments carry the source it acts
 * on) and marks stale what it can change, answered or refused: a refused
 * import may have kept part of its rows. Resolves once the reads on screen
 * have been asked again.
 */
export async function sendWrite<C extends WriteCommand>(client: QueryClient, cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  const target = targetOf(args);
  const listed = client.getQueryData<SleeveMember[]>(hostQuery(target, 'get_sleeves', {}).queryKey) ?? [];
  const changed = changedBy(cmd, args as Record<string, unknown>, listed);
  const answered = answeredRead[cmd];
  let test = changed;
  try {
    const result = await invoke(cmd, args);
    if (answered) {
      client.setQueryData(hostQuery(target, answered, {}).queryKey, result as never);
      test = (key) => key[1] !== answered && changed(key);
    }
    return result;
  } finally {
    await client.invalidateQueries({ predicate: inDatabase(target, test) });
  }
}

/** Forgets every answer of one database, so none of them is kept or shown after a switch. */
export function forgetDatabase(client: QueryClient, source: DataSource): void {
  client.removeQueries({ predicate: (query) => (query.queryKey as unknown as HostQueryKey)[0] === source });
}
