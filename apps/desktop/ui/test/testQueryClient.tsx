import { QueryClientProvider } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { newQueryClient } from '../src/hostQueries';

/** For tests of hooks: a `wrapper` that gives them a server state of their own. */
export function withQueryClient(client = newQueryClient()) {
  return ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}
