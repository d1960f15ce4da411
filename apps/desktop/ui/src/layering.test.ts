import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { cruise, type IConfiguration } from 'dependency-cruiser';
import { expect, it } from 'vitest';

const config = createRequire(import.meta.url)('../.dependency-cruiser.cjs') as IConfiguration;

// A small tree with one planted import against each rule, beside imports the
// rules allow (downward, within a folder, from a test); only the planted ones
// may be reported.
it('reports every import against the layers, and only those', async () => {
  const result = await cruise(['src'], {
    ...config.options,
    validate: true,
    ruleSet: { forbidden: config.forbidden ?? [] },
    baseDir: fileURLToPath(new URL('../layering-fixture', import.meta.url)),
  });
  if (typeof result.output === 'string') throw new Error('expected the cruise result, not a report');
  const found = result.output.summary.violations.map((v) => `${v.rule.name}: ${v.from} → ${v.to}`).sort();
  expect(found).toEqual([
    'app-imports-upward: src/app/useSession.ts → src/shop/prices.ts',
    'base-imports-upward: src/records.ts → src/shop/prices.ts',
    'components-import-upward: src/components/Menu.tsx → src/App.tsx',
    'domain-imports-sideways: src/shop/prices.ts → src/till/sum.ts',
    'domain-imports-upward: src/till/receipt.ts → src/components/Screen.tsx',
    'no-cycle: src/format.ts → src/units.ts',
  ]);
});
