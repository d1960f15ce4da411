import { describe, expect, it } from 'vitest';
import { classifyCommandError, errorText, inUserWords } from './errors';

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

describe('inUserWords', () => {
  // The program's texts of each known cause, as its commands write them.
  it.each([
    ['core error: i/o error: No such file or directory (os error 2)', /^The file is not there any more: .* Choose it again\.$/],
    ['core error: io error: Yields CSV not found: /home/u/yields.csv', /^The file is not there any more/],
    ['io error: Backup file is not a SQLite database: /home/u/notes.db', /^This file is not a backup of your portfolio\. .*zarn_backup_/],
    ['database error: FOREIGN KEY constraint failed', /^That symbol is not among your imported holdings\. Import a positions file/],
    ['Yahoo Finance request failed: Couldn\'t connect to server', /^The price service could not be reached\. Check the internet connection/],
    [
      'Failed to parse Yahoo Finance response: the answer was a web page, not price data',
      /^The price service answered with a web page instead of price data\. Try again later/,
    ],
    [
      'core error: CSV error: CSV deserialize error: record 1 (line 2, byte 60): missing fields `30-day SEC yield`, `12-month yield`',
      /^The file has no columns named 30-day SEC yield, 12-month yield\. Its first line must name them: "Save a template"/,
    ],
    ['core error: CSV error: CSV deserialize error: record 1 (line 2, byte 9): missing field `Symbol`', /^The file has no column named Symbol\. Its first line must name it:/],
    [
      'core error: CSV error: CSV error: record 3 (line 4, byte 120): found record with 2 fields, but the previous record has 6 fields',
      /^Line 4 of the file has 2 fields where its header has 6, so nothing was imported\. Fix or remove that line/,
    ],
  ])('%s', (text, sentence) => {
    const said = inUserWords(text);
    expect(said.sentence).toMatch(sentence);
    expect(said.detail).toBe(text);
  });

  it('keeps a text of no known cause as it stands', () => {
    expect(inUserWords('Yahoo Finance request failed: HTTP 429')).toEqual({ sentence: 'Yahoo Finance request failed: HTTP 429', detail: null });
    expect(inUserWords(new Error('This flow is already recorded'))).toEqual({ sentence: 'This flow is already recorded', detail: null });
  });
});
