import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

// The test host refuses to start without a demo database in its resource
// folder. Unless the build hands one over, an empty database file serves:
// the demo then simply holds nothing.
export default function globalSetup(): void {
  if (process.env.ZARN_TEST_RESOURCE_DIR) return;
  const dir = resolve(process.env.ZARN_E2E_OUT ?? 'test-results', 'host-resources');
  mkdirSync(join(dir, 'resources'), { recursive: true });
  writeFileSync(join(dir, 'resources', 'demo.db'), '');
  process.env.ZARN_TEST_RESOURCE_DIR = dir;
}
