import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { expect, it } from 'vitest';

const lint = new ESLint({ cwd: fileURLToPath(new URL('..', import.meta.url)) });

/** What the page's lint says of `code` as the file `filePath`, from the rule on number texts only. */
async function numberTextRefusals(code: string, filePath: string): Promise<string[]> {
  const [result] = await lint.lintText(code, { filePath });
  return (result?.messages ?? []).filter((m) => m.ruleId === 'zarn/number-text').map((m) => m.message.split(' outside')[0] ?? '');
}

const screenFile = 'src/screens/categories/CategoriesScreen.tsx';
const quantity = 'export function formatQuantity(q: number) {\n  return q.toFixed(1);\n}\n';

it.each([
  // money written by hand on a screen, the way a floored copy of a card's figure would be
  ["export const ballast = (x: number) => '$' + Math.floor(x).toLocaleString();\n", screenFile, ['A "$" joined to a figure', '.toLocaleString()']],
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', screenFile, ['.toFixed()']],
  ["export const usd = (x: number) => new Intl.NumberFormat('en-US').format(x);\n", screenFile, ['Intl.NumberFormat']],
  ['export const usd = (x: number) => `−$${x}`;\n', screenFile, ['A "$" written before a figure']],
  // what is no figure
  ['export const note = (n: number) => `${n} holdings, in $`;\n', screenFile, []],
  // the one place, and tests, which write what they expect
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', 'src/format.ts', []],
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', 'src/screens/categories/categories.test.ts', []],
  // the allow-list names a function of one file, not the name everywhere
  [quantity, 'src/screens/structure/sleeveChartModel.ts', []],
  [quantity, screenFile, ['.toFixed()']],
])('%s in %s', async (code, filePath, refusals) => {
  expect(await numberTextRefusals(code, filePath)).toEqual(refusals);
});
