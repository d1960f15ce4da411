import { describe, expect, it } from 'vitest';
import { classifyCommandError, errorText } from './errors';

describe('classifyCommandError', () => {
  it.each([
    ['demo portfolio is read-only', 'demo_readonly'],
    ['core error: demo portfolio is read-only (write refused)', 'demo_readonly'],
    [new Error('demo portfolio is read-only'), 'demo_readonly'],
    ['Demo Portfolio is Read-Only', null],
    ['database error: disk I/O error', null],
    [undefined, null],
    [null, null],
  ])('%j -> %s', (error, want) => expect(classifyCommandError(error)).toBe(want));

  it('takes the message of an Error and the rejection value otherwise', () => {
    expect(errorText(new Error('boom'))).toBe('boom');
    expect(errorText('plain text')).toBe('plain text');
    expect(errorText(null)).toBe('');
  });
});
