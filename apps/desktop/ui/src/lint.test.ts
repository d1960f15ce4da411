import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { beforeAll, expect, it } from 'vitest';

const screenFile = 'src/screens/categories/CategoriesScreen.tsx';
const failureImport = "import type { CommandFailure } from '../../errors';\n";
const nodeProp = "import type { ReactNode } from 'react';\nconst Card = (p: { value: ReactNode; x?: number }) => <b>{p.value}</b>;\n";

// What the rule on number texts must say of each file: the start of each refusal.
const cases: [code: string, filePath: string, refusals: string[]][] = [
  // money written by hand on a screen, the way a floored copy of a card's figure would be
  ["export const ballast = (x: number) => '$' + Math.floor(x).toLocaleString();\n", screenFile, ['A "$" joined to a figure', '.toLocaleString()']],
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', screenFile, ['.toFixed()']],
  ["export const usd = (x: number) => new Intl.NumberFormat('en-US').format(x);\n", screenFile, ['Intl.NumberFormat']],
  ['export const usd = (x: number) => `−$${x}`;\n', screenFile, ['A "$" written before a figure', 'A number in a template literal']],
  // any number made text, whatever the form: the type decides, not the method's name
  ['export const Total = ({ x }: { x: number }) => <p>{Math.round(x)}</p>;\n', screenFile, ['A number in JSX']],
  ['export const Total = ({ x }: { x: number | null }) => <p>{x ?? "—"}</p>;\n', screenFile, ['A number in JSX']],
  ['export const total = (x: number) => String(x);\n', screenFile, ['String() of a number']],
  ['export const total = (x: number) => x.toPrecision(6);\n', screenFile, ['.toPrecision()']],
  ["export const total = (x: number) => 'USD ' + x;\n", screenFile, ['A number joined to a string']],
  ["export function note(x: number) {\n  let text = 'Total: ';\n  text += x;\n  return text;\n}\n", screenFile, ['A number joined to a string']],
  ['export const ids = (xs: number[]) => `${xs}`;\n', screenFile, ['A number in a template literal']],
  [`${nodeProp}export const Shown = ({ n }: { n: number }) => <Card value={n} />;\n`, screenFile, ['A number in JSX']],
  ['export const Bar = ({ n }: { n: number }) => <div title={n}>bar</div>;\n', screenFile, ['A number in JSX']],
  // the function a list once allowed by its name is no way around it
  ["export function lineageTrade(q: number) {\n  return '$' + q.toFixed(2);\n}\n", 'src/screens/decisions/proposals.ts', ['A "$" joined to a figure', '.toFixed()']],
  // a failure is text only through its component
  [`${failureImport}export const said = (f: CommandFailure) => String(f);\n`, screenFile, ['A CommandFailure made into text']],
  [`${failureImport}export const said = (f: CommandFailure | null) => \`Failed: \${f}\`;\n`, screenFile, ['A CommandFailure made into text']],
  [`${failureImport}export const said = (f: CommandFailure) => f.toString();\n`, screenFile, ['A CommandFailure made into text']],
  // what is no figure on screen: a count in its formatter, a coordinate, a node passed on, a cause
  ["import { countText } from '../../format';\nexport const note = (n: number) => `${countText(n, 'holding')}, in $`;\n", screenFile, []],
  ['export const Dot = ({ x }: { x: number }) => <svg><circle cx={x} cy={2} r={1} /></svg>;\n', screenFile, []],
  [`${nodeProp}export const Pass = ({ children }: { children: ReactNode }) => <Card value={children} x={3}>{children}</Card>;\n`, screenFile, []],
  [`${failureImport}export const kind = (f: CommandFailure) => \`cause \${f.cause}\`;\n`, screenFile, []],
  // the one place, and tests, which write what they expect
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', 'src/format.ts', []],
  ['export const share = (x: number) => `${x.toFixed(1)}%`;\n', 'src/categories/categories.test.ts', []],
];

// One lint for the whole table: the type checker is built once, not per case.
const said = new Map<number, string[]>();
beforeAll(async () => {
  const lint = new ESLint({ cwd: fileURLToPath(new URL('..', import.meta.url)) });
  for (const [i, [code, filePath]] of cases.entries()) {
    const [result] = await lint.lintText(code, { filePath });
    const messages = result?.messages ?? [];
    const broken = messages.find((m) => m.fatal);
    if (broken) throw new Error(`case ${i} does not parse: ${broken.message}`);
    said.set(
      i,
      messages.filter((m) => m.ruleId === 'zarn/number-text').map((m) => m.message.split(/ outside|:/)[0] ?? ''),
    );
  }
}, 300_000);

it.each(cases.map(([code, filePath, refusals], i) => [code, filePath, refusals, i] as const))('%s in %s', (_code, _filePath, refusals, i) => {
  expect(said.get(i)).toEqual(refusals);
});
