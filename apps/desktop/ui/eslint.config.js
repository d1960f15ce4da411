// The page's lint: TypeScript's recommended rules, the two rules of React
// hooks that the type check cannot see (a hook called conditionally, and a
// dependency list that misses what the callback reads), and our own rule that
// only src/format.ts turns numbers into text.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import { numberTextRule } from './lint-rules/numberText.js';

export default tseslint.config(
  { ignores: ['dist/', 'layering-fixture/', 'lint-fixture/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}', 'lint-fixture/*.tsx'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    // The number rule reads types: the files are parsed with the type checker.
    files: ['src/**/*.{ts,tsx}', 'lint-fixture/*.tsx'],
    languageOptions: {
      parserOptions: { projectService: { allowDefaultProject: ['lint-fixture/*.tsx'] }, tsconfigRootDir: import.meta.dirname },
    },
  },
  {
    files: ['src/**/*.{ts,tsx}', 'lint-fixture/*.tsx'],
    ignores: ['src/format.ts', 'src/**/*.test.{ts,tsx}'],
    plugins: { zarn: { rules: { 'number-text': numberTextRule } } },
    rules: { 'zarn/number-text': 'error' },
  },
  {
    // A command's failure reaches the user only through its one component,
    // which shows the user's sentence and folds the program's text under it.
    files: ['src/**/*.{ts,tsx}', 'lint-fixture/*.tsx'],
    ignores: ['src/components/FailureNotice.tsx', 'src/errors.ts', 'src/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "ImportSpecifier[imported.name='failureWords']",
          message: 'Show a CommandFailure with <FailureNotice>; its words are read nowhere else.',
        },
        {
          selector: "MemberExpression[object.name='CommandFailure'][property.name='wordsOf'], MemberExpression[property.value=/^(sentence|programText)$/]",
          message: 'Show a CommandFailure with <FailureNotice>; its words are read nowhere else.',
        },
      ],
    },
  },
  {
    // A Playwright fixture that needs no other fixture takes an empty pattern.
    files: ['e2e/**/*.ts'],
    rules: { 'no-empty-pattern': 'off' },
  },
  {
    files: ['**/*.cjs'],
    languageOptions: { sourceType: 'commonjs', globals: { module: 'writable', require: 'readonly' } },
  },
);
