import { cruise, type IConfiguration } from 'dependency-cruiser';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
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
    'app-imports-upward: src/app/useSession.ts → src/prices/price.ts',
    'base-imports-upward: src/records.ts → src/prices/price.ts',
    'components-import-upward: src/components/Menu.tsx → src/screens/till/total.ts',
    'no-cycle: src/format.ts → src/units.ts',
    'screens-import-each-other: src/screens/shop/useShop.ts → src/screens/till/total.ts',
    'screens-import-upward: src/screens/till/Receipt.tsx → src/App.tsx',
    'screens-shared-imports-a-screen: src/screens/session.ts → src/screens/till/total.ts',
    'shared-imports-sideways: src/prices/price.ts → src/tax/rate.ts',
    'shared-imports-upward: src/tax/rate.ts → src/components/Menu.tsx',
]);
});
