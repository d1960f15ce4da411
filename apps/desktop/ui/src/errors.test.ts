import { describe, expect, it } from 'vitest';
import { classifyCommandError, CommandFailure, failureWords, type FailureCause } from './errors';

describe('classifyCommandError', () => {
  it.each([
    ['demo portfolio is read-only', 'demo_readonly'],
    ['core error: demo portfolio is read-only (write refused)', 'demo_readonly'],
    [new Error('demo portfolio is read-only'), 'demo_readonly'],
    [CommandFailure.of('demo portfolio is read-only'), 'demo_readonly'],
    ['Demo Portfolio is Read-Only', null],
    ['database error: disk I/O error', null],
    [undefined, null],
    [null, null],
  ])('%j -> %s', (error, want) => expect(classifyCommandError(error)).toBe(want));
});

describe('CommandFailure', () => {
  // The program's texts, as its commands write them, and the cause and sentence each is told by.
  it.each<[string, FailureCause, RegExp]>([
    ['demo portfolio is read-only', 'demoReadOnly', /^The demo portfolio cannot be changed\. Switch to My Portfolio/],
    ['core error: i/o error: No such file or directory (os error 2)', 'fileGone', /^The file is not there any more: .* Choose it again\.$/],
    ['core error: io error: Yields CSV not found: /home/u/yields.csv', 'fileGone', /^The file is not there any more/],
    ['core error: i/o error: Is a directory (os error 21)', 'folderChosen', /^That is a folder, not a file\. .*choose the file itself\.$/],
    ['io error: Backup path is not a file: /home/u/backups', 'folderChosen', /^That is a folder, not a file/],
    [
      'core error: no positions read from the chosen files: History_for_Account_Z1.csv: a transaction history, to be imported under Import Transaction History',
      'historyAsPositions',
      /^This is a transaction history, not a positions export\. Import it under Import Transaction History/,
    ],
    [
      'core error: no positions read from the chosen files: notes.csv: no columns Account Name and Symbol',
      'notPositionsFile',
      /^No positions could be read: the file is not a positions export of your broker .* Choose the Positions CSV/,
    ],
    [
      'core error: no transaction history in the chosen files: bin.csv: no column Run Date',
      'notHistoryFile',
      /^No transactions could be read: .* Choose the History_for_Account_ files/,
    ],
    ['core error: no trades or cash movements in the chosen files: h.csv: only headers', 'notHistoryFile', /^No transactions could be read/],
    [
      'core error: CSV error: CSV deserialize error: record 1 (line 2, byte 60): missing fields `30-day SEC yield`, `12-month yield`',
      'missingColumns',
      /^The file has no columns named 30-day SEC yield, 12-month yield\. Its first line must name them: "Save a template"/,
    ],
    ['core error: CSV error: CSV deserialize error: record 1 (line 2, byte 9): missing field `Symbol`', 'missingColumns', /^The file has no column named Symbol\. Its first line must name it:/],
    [
      'core error: CSV error: CSV error: record 3 (line 4, byte 120): found record with 2 fields, but the previous record has 6 fields',
      'shortRow',
      /^Line 4 of the file has 2 fields where its header has 6, so nothing was imported\. Fix or remove that line/,
    ],
    ['io error: Backup file is the live database: /d/portfolio.db', 'liveDatabase', /^That is the portfolio the program has open now, not a backup of it\. .*zarn_backup_/],
    [
      'io error: Backup file was written by a newer version of ZARN Terminal (it records the migration 099_later): /b.db',
      'newerBackup',
      /^This backup was written by a newer version of ZARN Terminal.* Update the program, or choose an older backup\.$/,
    ],
    ['io error: Backup file is damaged (database disk image is malformed): /b.db', 'damagedBackup', /^This backup is damaged and cannot be restored\. Choose another backup/],
    ['io error: Backup file is not a SQLite database: /home/u/notes.db', 'notBackup', /^This file is not a backup of your portfolio\. .*zarn_backup_/],
    ['io error: Backup file is not a ZARN Terminal database (it has a table notes): /o.db', 'notBackup', /^This file is not a backup of your portfolio/],
    ['io error: VACUUM INTO failed: the disk is full, so nothing was saved; free some space and try again', 'diskFull', /^There is not enough free space there.* Free some space or choose another folder/],
    ['io error: VACUUM INTO failed: database or disk is full', 'diskFull', /^There is not enough free space/],
    ['io error: Directory does not exist: /media/usb/backups', 'folderGone', /^That folder is not there any more\. Choose another folder\.$/],
    ['io error: Failed to create backup directory: Permission denied (os error 13)', 'notWritable', /^The program may not write there\. Choose a folder of your own/],
    ['database error: FOREIGN KEY constraint failed', 'unknownSymbol', /^That symbol is not among your imported holdings\. Import a positions file/],
    [
      'Yahoo Finance answered with the prices of AAPL, not of MSFT, so they were not used',
      'priceOtherSymbol',
      /^The price service answered with the prices of AAPL instead of MSFT, so none was kept\. Try again later\.$/,
    ],
    ["Yahoo Finance answered without naming the symbol of its prices, so they were not used as MSFT's", 'priceOtherSymbol', /did not say which symbol/],
    [
      'Yahoo Finance answered a close of -5 for AAPL on Dec 17, 2026, which is not a price, so its prices were not used',
      'priceNotPositive',
      /^The price service answered a close of -5 for AAPL on Dec 17, 2026, which cannot be a price, so none was kept\./,
    ],
    [
      'database error: UNIQUE constraint failed: allocation_decision_legs.decision_id, allocation_decision_legs.transaction_id',
      'saleTwice',
      /^This decision names the same sale twice\. Keep each sale once/,
    ],
    ['database error: UNIQUE constraint failed: cash_flows.source_fingerprint', 'flowRecorded', /^This flow is already recorded \(same date, amount and description\)\./],
    [
      'invalid args `effectiveDate` for command `add_manual_cash_flow`: "0002-01-01" is not a calendar day written YYYY-MM-DD with a year from 1900 to 2100',
      'dateOutOfRange',
      /^The date is not one the program can use\. Enter a real day from the year 1900 to 2100\.$/,
    ],
    ["A sleeve named 'Income' already exists.", 'nameTaken', /^A sleeve named 'Income' already exists\. Choose another name\.$/],
    ['Category name cannot be empty.', 'nameEmpty', /^Category names cannot be empty\./],
    ["Category 'Bonds' not found.", 'categoryGone', /^There is no category named 'Bonds' any more\./],
    ['No portfolio snapshots found; nothing to fetch.', 'noSnapshots', /Import a positions file first\.$/],
    ['Need at least 2 snapshots to calculate changes', 'tooFewSnapshots', /^This needs two portfolio snapshots/],
    ['Nothing to record: no holding has a value', 'nothingToRecord', /^No holding has a value/],
    ['Yahoo Finance request failed: Timeout was reached', 'priceStalled', /^The price service did not answer in time\. Try again later\.$/],
    ['Yahoo Finance request failed: transfer closed with 113 bytes remaining to read', 'priceCutOff', /^The price service's answer was cut off/],
    ['Failed to parse Yahoo Finance response: the answer was cut off before its end (end of response with 4056 bytes missing)', 'priceCutOff', /^The price service's answer was cut off/],
    ['Failed to parse Yahoo Finance response: the answer was malformed, not readable price data', 'priceMalformed', /^The price service's answer was malformed/],
    ['Failed to parse Yahoo Finance response: the answer was malformed: a close of 1e+308 for SPY on 2026-12-17', 'priceMalformed', /^The price service's answer was malformed/],
    [
      'Yahoo Finance request failed: the service took the request but did not answer within 30000 ms (timed out)',
      'priceStalled',
      /^The price service did not answer in time\./,
    ],
    [
      "Yahoo Finance request not sent: the refresh reached its deadline of 60 s before this symbol's turn",
      'priceStalled',
      /^The price service did not answer in time\./,
    ],
    [
      'Yahoo Finance answered a close of 30000 for SPY on 2026-12-17, far from its last good price of 500, so its prices were not used',
      'priceImplausible',
      /^The price service answered a close of 30000 for SPY, far from its last good price of 500, so none was kept and the last good price stays\./,
    ],
    [
      'Yahoo Finance answered a close for SPY dated 1990-01-02, outside the days asked for (2026-12-10 to 2026-12-17), so its prices were not used',
      'priceImplausible',
      /^The price service answered a close for SPY dated 1990-01-02, not of the days asked for, so none was kept\./,
    ],
    ['no prices returned', 'priceNone', /^The price service had no closing price for this symbol in the past week/],
    ['Failed to parse Yahoo Finance response: the answer was a web page, not price data', 'priceNotData', /^The price service answered with a web page instead of price data\. Try again later/],
    ['Failed to parse Yahoo Finance response: missing field `chart`', 'priceNotData', /^The price service's answer held no price data\. Try again later/],
    ['Yahoo Finance returned no close prices', 'priceNotData', /held no price data/],
    ['Yahoo Finance API error: {"code":"Not Found","description":"No data found, symbol may be delisted"}', 'priceSymbolUnknown', /^The price service has no prices for this symbol/],
    ['Yahoo Finance request failed: HTTP 500', 'priceServiceError', /^The price service could not answer \(HTTP 500\)\. Try again later\.$/],
    ["Yahoo Finance request failed: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", 'priceUnreachable', /^The price service could not be reached\. Check the internet connection/],
    ['Yahoo Finance request failed: Could not resolve host: example', 'priceUnreachable', /^The price service could not be reached/],
  ])('%s', (text, cause, sentence) => {
    const failure = CommandFailure.of(text);
    expect(failure.cause).toBe(cause);
    expect(failureWords(failure)).toEqual({ sentence: expect.stringMatching(sentence), programText: text });
  });

  // The program's own refusals in the user's words are said as they come.
  it.each<[string, FailureCause]>([
    ['NEVER is not among the symbols of your portfolio, so it cannot count as cash-like. Import a positions file that holds it, then add it again.', 'unknownSymbol'],
    ['This decision names the VTI sale of 2024-03-11 twice. Name each trade once.', 'saleTwice'],
    ['The amount attributed to the VTI sale of 2024-03-11 must be above 0 and at most 4100.00.', 'decisionRefused'],
    ['Other decisions already attribute 1000.00 of the 4100.00 that the VTI sale of 2024-03-11 brought, so at most 3100.00 is left for this one.', 'decisionRefused'],
  ])('%s', (text, cause) => {
    const failure = CommandFailure.of(text);
    expect(failure.cause).toBe(cause);
    expect(failureWords(failure)).toEqual({ sentence: text, programText: text });
  });

  it('says a text of no known cause in general words, and keeps the text for the fold', () => {
    const failure = CommandFailure.of(new Error('could not generate a sleeve id: no entropy'));
    expect(failure.cause).toBe('other');
    expect(failureWords(failure)).toEqual({
      sentence: expect.stringMatching(/^The program could not finish this\. Try again/),
      programText: 'could not generate a sleeve id: no entropy',
    });
  });

  it('is made once: a failure passed on stays the same failure, and never prints its words', () => {
    const failure = CommandFailure.of('io error: Directory does not exist: /x');
    expect(CommandFailure.of(failure)).toBe(failure);
    expect(String(failure)).toBe('CommandFailure(folderGone)');
  });
});
