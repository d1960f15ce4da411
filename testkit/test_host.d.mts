import type { ChildProcess } from 'node:child_process';

export function startTestHost(
  exe: string,
  args: readonly string[],
  options?: { timeoutMs?: number },
): Promise<{ url: string; child: ChildProcess }>;
