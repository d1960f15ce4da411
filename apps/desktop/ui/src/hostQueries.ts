import { QueryClient, queryOptions, type Query } from '@tanstack/react-query';
import { invoke, withSource } from './bridge';
import type { ArgsOf, CommandName, ResultOf } from './commands';
import type { QueryCommand } from './hostCommands';
import { tablesRead } from './hostTables';
import type { DataSource } from './records';

// The page's server state: every read is a query keyed by the database it
// reads, the command and its arguments, kept until a write to one of the
// tables it reads marks it stale (the tables each read reads are in
// `hostTables.ts`, derived from the back end; those a write wrote come with
// its answer). A key's database is null for the commands sent without a source,
// which the host answers from the user's database.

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

/**
 * The reads a write makes stale: those that read a table it wrote; every
 * read when the answer did not say what it wrote (it never came back, say).
 */
export function staleAfter(written: readonly string[] | undefined): KeyTest {
  if (written === undefined) return () => true;
  const tables = new Set(written);
  return ([, read]) => tablesRead[read].some((table) => tables.has(table));
}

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
 * on) and marks stale the reads of the tables its answer names as written,
 * answered or refused: a refused import may have kept part of its rows.
 * Resolves once the reads on screen have been asked again.
 */
export async function sendWrite<C extends WriteCommand>(client: QueryClient, cmd: C, args: ArgsOf<C>): Promise<ResultOf<C>> {
  let written: readonly string[] | undefined;
  try {
    return await invoke(cmd, args, (tables) => {
      written = tables;
    });
  } finally {
    await client.invalidateQueries({ predicate: inDatabase(targetOf(args), staleAfter(written)) });
  }
}

/** Forgets every answer of one database, so none of them is kept or shown after a switch. */
export function forgetDatabase(client: QueryClient, source: DataSource): void {
  client.removeQueries({ predicate: (query) => (query.queryKey as unknown as HostQueryKey)[0] === source });
}
