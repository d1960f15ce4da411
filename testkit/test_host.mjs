// Starts the test host from Node: resolves with its address once its first
// line names it ("listening http://127.0.0.1:PORT") and with the process, for
// the caller to stop; rejects when it says anything else first, ends, or says
// nothing within `timeoutMs`.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export function startTestHost(exe, args, { timeoutMs = 20_000 } = {}) {
  const child = spawn(exe, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`test host did not start within ${timeoutMs} ms`));
    }, timeoutMs);
    child.once('exit', (code) => reject(new Error(`test host exited with ${code}`)));
    createInterface({ input: child.stdout }).once('line', (line) => {
      clearTimeout(timer);
      const match = /^listening (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolve({ url: match[1], child });
      else reject(new Error(`unexpected first line from the test host: ${line}`));
    });
  });
}
