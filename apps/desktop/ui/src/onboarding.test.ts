import { describe, expect, it } from 'vitest';
import { appState, needsFirstSteps, stepsDoneCount } from './onboarding';

describe('appState', () => {
  it.each([
    [null, 'LOADING'],
    ['no_data', 'NO_DATA'],
    ['has_data', 'HAS_DATA'],
    ['onboarded', 'ONBOARDED'],
    ['something_new', 'ONBOARDED'],
    ['', 'ONBOARDED'],
  ] as const)('%j -> %s', (state, want) => expect(appState(state)).toBe(want));
});

describe('needsFirstSteps', () => {
  it.each([
    ['NO_DATA', 'Portfolio', true],
    ['NO_DATA', 'Demo', false],
    ['LOADING', 'Portfolio', false],
    ['HAS_DATA', 'Portfolio', false],
    ['ONBOARDED', 'Portfolio', false],
  ] as const)('%s on %s -> %s', (state, source, want) => expect(needsFirstSteps(state, source)).toBe(want));
});

it('counts the steps done', () => {
  expect(stepsDoneCount({ stepExportDone: true, stepImportDone: true, stepStructureDone: false })).toBe(2);
});
