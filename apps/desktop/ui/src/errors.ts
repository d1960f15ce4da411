export type ActionDialogKind = 'demo_readonly';

/** What went wrong, told apart as far as the user can do something about it. */
export type FailureCause =
  | 'demoReadOnly'
  | 'fileGone'
  | 'folderChosen'
  | 'historyAsPositions'
  | 'notPositionsFile'
  | 'notHistoryFile'
  | 'missingColumns'
  | 'shortRow'
  | 'liveDatabase'
  | 'newerBackup'
  | 'damagedBackup'
  | 'notBackup'
  | 'diskFull'
  | 'folderGone'
  | 'notWritable'
  | 'unknownSymbol'
  | 'saleTwice'
  | 'decisionRefused'
  | 'flowRecorded'
  | 'dateOutOfRange'
  | 'nameTaken'
  | 'nameEmpty'
  | 'categoryGone'
  | 'noSnapshots'
  | 'tooFewSnapshots'
  | 'nothingToRecord'
  | 'priceStalled'
  | 'priceCutOff'
  | 'priceMalformed'
  | 'priceImplausible'
  | 'priceNone'
  | 'priceNotData'
  | 'priceOtherSymbol'
  | 'priceNotPositive'
  | 'priceSymbolUnknown'
  | 'priceServiceError'
  | 'priceUnreachable'
  | 'other';

interface Cause {
  cause: FailureCause;
  /** Matches the program's text of this cause. */
  test: RegExp;
  /** What happened and what to do, from what the match found (and the whole text, where it says so already). */
  say: (found: RegExpMatchArray, text: string) => string;
}

const columnNames = (list: string) => [...list.matchAll(/`([^`]+)`/g)].map((m) => m[1]).join(', ');

const chooseBackup = 'Choose a file that "Create Backup" or "Export Backup..." wrote; its name starts with zarn_backup_.';

// The program's texts, each told by its cause; the first row that matches
// speaks, so a narrower text comes before a wider one that also fits it.
const causes: readonly Cause[] = [
  {
    cause: 'demoReadOnly',
    test: /demo portfolio is read-only/,
    say: () => 'The demo portfolio cannot be changed. Switch to My Portfolio to make changes there.',
  },
  {
    cause: 'shortRow',
    test: /record \d+ \(line (\d+), byte \d+\): found record with (\d+) fields?, but the previous record has (\d+) fields/,
    say: ([, line, found, header]) =>
      `Line ${line} of the file has ${found} fields where its header has ${header}, so nothing was imported. Fix or remove that line, then import the file again.`,
  },
  {
    cause: 'missingColumns',
    test: /CSV.*missing fields? ((?:`[^`]+`(?:, )?)+)/,
    say: ([, list]) => {
      const names = columnNames(list ?? '');
      const several = names.includes(', ');
      return `The file has no column${several ? 's' : ''} named ${names}. Its first line must name ${several ? 'them' : 'it'}: "Save a template" gives a file with the right header.`;
    },
  },
  {
    cause: 'fileGone',
    test: /No such file or directory|CSV not found: |file does not exist|Backup file does not exist/,
    say: () => 'The file is not there any more: it may have been moved, renamed or deleted. Choose it again.',
  },
  {
    cause: 'folderChosen',
    test: /Is a directory|not a regular file|path is not a file/,
    say: () => 'That is a folder, not a file. Open the folder in the file chooser and choose the file itself.',
  },
  {
    cause: 'historyAsPositions',
    test: /no positions read from the chosen files: .*a transaction history/,
    say: () =>
      'This is a transaction history, not a positions export. Import it under Import Transaction History in Settings, and choose the Positions CSV here.',
  },
  {
    cause: 'notPositionsFile',
    test: /no positions read from the chosen files/,
    say: () =>
      'No positions could be read: the file is not a positions export of your broker (it may be empty or another kind of file). Choose the Positions CSV you downloaded; "View instructions" shows how to get it.',
  },
  {
    cause: 'notHistoryFile',
    test: /no transaction history in the chosen files|no trades or cash movements in the chosen files/,
    say: () =>
      'No transactions could be read: the file is not an account history of your broker (it may be empty or another kind of file). Choose the History_for_Account_ files you downloaded.',
  },
  {
    cause: 'liveDatabase',
    test: /is the live database/,
    say: () => `That is the portfolio the program has open now, not a backup of it. ${chooseBackup}`,
  },
  {
    cause: 'newerBackup',
    test: /written by a newer version/,
    say: () =>
      'This backup was written by a newer version of ZARN Terminal, so this version cannot read it. Update the program, or choose an older backup.',
  },
  {
    cause: 'damagedBackup',
    test: /Backup file is damaged|cannot be brought to the current schema|database disk image is malformed/,
    say: () => `This backup is damaged and cannot be restored. Choose another backup. ${chooseBackup}`,
  },
  {
    cause: 'notBackup',
    test: /not a SQLite database|file is not a database|not a ZARN Terminal database/,
    say: () => `This file is not a backup of your portfolio. ${chooseBackup}`,
  },
  {
    cause: 'diskFull',
    test: /disk is full|No space left on device|database or disk is full|Disk quota exceeded/,
    say: () => 'There is not enough free space there, so nothing was saved. Free some space or choose another folder, then try again.',
  },
  {
    cause: 'folderGone',
    test: /Directory does not exist|Not a directory/,
    say: () => 'That folder is not there any more. Choose another folder.',
  },
  {
    cause: 'notWritable',
    test: /Permission denied|Read-only file system|attempt to write a readonly database|unable to open database file/,
    say: () => 'The program may not write there. Choose a folder of your own, then try again.',
  },
  // Refusals the program words for the user already: said as they come.
  {
    cause: 'unknownSymbol',
    test: /is not among the symbols of your portfolio/,
    say: (_, text) => text,
  },
  {
    cause: 'saleTwice',
    test: /This decision names .+ twice\. Name each trade once\./,
    say: (_, text) => text,
  },
  {
    cause: 'decisionRefused',
    test: /Other decisions already attribute|The amount attributed to the .+ must be above 0|The source of a decision must be a sale|This decision names a trade \(number \d+\)|A part of a decision is its source or its destination/,
    say: (_, text) => text,
  },
  {
    cause: 'unknownSymbol',
    test: /FOREIGN KEY constraint failed/,
    say: () => 'That symbol is not among your imported holdings. Import a positions file that holds it, then add it again.',
  },
  {
    cause: 'saleTwice',
    test: /UNIQUE constraint failed: allocation_decision_legs/,
    say: () => 'This decision names the same sale twice. Keep each sale once, then confirm again.',
  },
  {
    cause: 'flowRecorded',
    test: /UNIQUE constraint failed: cash_flows\.source_fingerprint/,
    say: () => 'This flow is already recorded (same date, amount and description). Change one of them to record another.',
  },
  {
    cause: 'dateOutOfRange',
    test: /invalid args `\w*[Dd]ate\w*`/,
    say: () => 'The date is not one the program can use. Enter a real day from the year 1900 to 2100.',
  },
  {
    cause: 'nameTaken',
    test: /A (category|sleeve) named '(.*)' already exists/,
    say: ([, kind, name]) => `A ${kind} named '${name}' already exists. Choose another name.`,
  },
  {
    cause: 'nameEmpty',
    test: /(Category|Sleeve) name cannot be empty/,
    say: ([, kind]) => `${kind} names cannot be empty. Type a name, then try again.`,
  },
  {
    cause: 'categoryGone',
    test: /Category '(.*)' not found/,
    say: ([, name]) => `There is no category named '${name}' any more. Look at the list again: it may have been renamed or deleted.`,
  },
  {
    cause: 'noSnapshots',
    test: /No portfolio snapshots found/,
    say: () => 'There is no portfolio snapshot yet, so there are no dates to fetch for. Import a positions file first.',
  },
  {
    cause: 'tooFewSnapshots',
    test: /Need at least 2 snapshots/,
    say: () => 'This needs two portfolio snapshots of different days. Import a positions file on another day, or create a snapshot then.',
  },
  {
    cause: 'nothingToRecord',
    test: /Nothing to record: no holding has a value/,
    say: () => 'No holding has a value, so a snapshot would record nothing. Import a positions file first.',
  },
  {
    cause: 'priceStalled',
    test: /Timeout was reached|timed out|deadline/i,
    say: () => 'The price service did not answer in time. Try again later.',
  },
  {
    cause: 'priceCutOff',
    test: /cut off before its end|transfer closed with \d+ bytes remaining|Transferred a partial file/,
    say: () => 'The price service\'s answer was cut off before its end. Try again later.',
  },
  {
    cause: 'priceMalformed',
    test: /the answer was malformed/,
    say: () => "The price service's answer was malformed (a number that is no price, or broken data), so none was kept. Try again later.",
  },
  {
    cause: 'priceImplausible',
    test: /answered a close for (\S+) dated (\S+), outside the days asked for/,
    say: ([, symbol, day]) => `The price service answered a close for ${symbol} dated ${day}, not of the days asked for, so none was kept. Try again later.`,
  },
  {
    cause: 'priceImplausible',
    test: /answered a close of (\S+) for (\S+) on (\S+), far from its (last good price|close) of ([^\s,]+)/,
    say: ([, close, symbol, , what, before]) =>
      `The price service answered a close of ${close} for ${symbol}, far from its ${what} of ${before}, so none was kept and the last good price stays. Try again later.`,
  },
  {
    cause: 'priceNone',
    test: /[Nn]o prices returned/,
    say: () => 'The price service had no closing price for this symbol in the past week, so the last good price stays. Try again later, or check the symbol.',
  },
  {
    cause: 'priceNotData',
    test: /the answer was ([^,]+), not price data/,
    say: ([, what]) =>
      `The price service answered with ${what} instead of price data. Try again later; a network sign-in page or a proxy may be in the way.`,
  },
  {
    cause: 'priceNotData',
    test: /Failed to parse Yahoo Finance response|Yahoo Finance returned no/,
    say: () => 'The price service\'s answer held no price data. Try again later; a network sign-in page or a proxy may be in the way.',
  },
  {
    cause: 'priceOtherSymbol',
    test: /answered with the prices of (\S+), not of (\S+),/,
    say: ([, other, asked]) => `The price service answered with the prices of ${other} instead of ${asked}, so none was kept. Try again later.`,
  },
  {
    cause: 'priceOtherSymbol',
    test: /answered without naming the symbol of its prices/,
    say: () => "The price service's answer did not say which symbol its prices are for, so none was kept. Try again later.",
  },
  {
    cause: 'priceNotPositive',
    test: /answered a close of (\S+) for (\S+) on (.+), which is not a price/,
    say: ([, close, symbol, day]) =>
      `The price service answered a close of ${close} for ${symbol} on ${day}, which cannot be a price, so none was kept. Try again later.`,
  },
  {
    cause: 'priceSymbolUnknown',
    test: /Yahoo Finance API error: .*Not Found|No data found, symbol may be delisted|HTTP 404/,
    say: () => 'The price service has no prices for this symbol. Check that the symbol is the one your broker lists.',
  },
  {
    cause: 'priceServiceError',
    test: /Yahoo Finance request failed: HTTP (\d+)|Yahoo Finance API error/,
    say: ([, status]) => `The price service could not answer${status ? ` (HTTP ${status})` : ''}. Try again later.`,
  },
  {
    cause: 'priceUnreachable',
    test: /request failed: |Could not resolve host|Failed to connect/,
    say: () => 'The price service could not be reached. Check the internet connection, then try again.',
  },
];

const unexpected = 'The program could not finish this. Try again; if it happens again, what the program said tells what went wrong.';

/**
 * A command's failure as the page holds it: its cause, and words that only the
 * failure component shows (their fields are private to the type check, and
 * `failureWords` is the lint's to allow; the developer console still sees them).
 */
export class CommandFailure {
  private constructor(
    readonly cause: FailureCause,
    private readonly sentence: string,
    private readonly programText: string,
  ) {}

  /** The failure a command's rejection tells of: the program's text classified once. */
  static of(rejection: unknown): CommandFailure {
    if (rejection instanceof CommandFailure) return rejection;
    const programText = rejectionText(rejection);
    for (const row of causes) {
      const found = programText.match(row.test);
      if (found) return new CommandFailure(row.cause, row.say(found, programText), programText);
    }
    return new CommandFailure('other', unexpected, programText);
  }

  static wordsOf(failure: CommandFailure): { sentence: string; programText: string } {
    return { sentence: failure.sentence, programText: failure.programText };
  }

  /** Names the cause only: the words are the failure component's to show. */
  toString(): string {
    return `CommandFailure(${this.cause})`;
  }
}

function rejectionText(rejection: unknown): string {
  if (rejection == null) return '';
  if (rejection instanceof Error) return rejection.message;
  return typeof rejection === 'string' ? rejection : String(rejection);
}

/** For the failure component only: what it says, and the program's text it folds. */
export const failureWords = (failure: CommandFailure) => CommandFailure.wordsOf(failure);

/** Failures that the host's demo refusal caused open the demo dialog instead of a failure text. */
export function classifyCommandError(rejection: unknown): ActionDialogKind | null {
  return CommandFailure.of(rejection).cause === 'demoReadOnly' ? 'demo_readonly' : null;
}
