export type ActionDialogKind = 'demo_readonly';

const demoRefusal = 'demo portfolio is read-only';

/** The display text of a rejection: an Error's message, else the value itself. */
export function errorText(error: unknown): string {
  if (error == null) return '';
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/** Whether a failure text is the host's refusal to write the demo database. */
export const isDemoRefusal = (text: string): boolean => text.includes(demoRefusal);

/** Failures that the host's demo refusal caused open the demo dialog instead of a failure text. */
export function classifyCommandError(error: unknown): ActionDialogKind | null {
  return isDemoRefusal(errorText(error)) ? 'demo_readonly' : null;
}

/** A failure as the user reads it: what happened and what to do, and the program's own text behind it. */
export interface UserWords {
  sentence: string;
  /** The program's text, for a disclosure; null when the sentence is that text. */
  detail: string | null;
}

interface KnownCause {
  /** Matches the program's text of this cause. */
  test: RegExp;
  /** The sentence, from what the match found. */
  say: (found: RegExpMatchArray) => string;
}

const columnNames = (list: string) => [...list.matchAll(/`([^`]+)`/g)].map((m) => m[1]).join(', ');

// The causes the user can do something about, each told by the program's own
// text. The first that matches speaks.
const knownCauses: readonly KnownCause[] = [
  {
    test: /record \d+ \(line (\d+), byte \d+\): found record with (\d+) fields?, but the previous record has (\d+) fields/,
    say: ([, line, found, header]) =>
      `Line ${line} of the file has ${found} fields where its header has ${header}, so nothing was imported. Fix or remove that line, then import the file again.`,
  },
  {
    test: /missing fields? ((?:`[^`]+`(?:, )?)+)/,
    say: ([, list]) => {
      const names = columnNames(list ?? '');
      const several = names.includes(', ');
      return `The file has no column${several ? 's' : ''} named ${names}. Its first line must name ${several ? 'them' : 'it'}: "Save a template" gives a file with the right header.`;
    },
  },
  {
    test: /No such file or directory|CSV not found: |file does not exist|Backup file does not exist/,
    say: () => 'The file is not there any more: it may have been moved, renamed or deleted. Choose it again.',
  },
  {
    test: /not a SQLite database|file is not a database|not a ZARN Terminal database/,
    say: () =>
      'This file is not a backup of your portfolio. Choose a file that "Create Backup" or "Export Backup..." wrote; its name starts with zarn_backup_.',
  },
  {
    test: /FOREIGN KEY constraint failed/,
    say: () => 'That symbol is not among your imported holdings. Import a positions file that holds it, then add it again.',
  },
  {
    test: /the answer was ([^,]+), not price data/,
    say: ([, what]) =>
      `The price service answered with ${what ?? 'something else'} instead of price data. Try again later; a network sign-in page or a proxy may be in the way.`,
  },
  {
    test: /request failed: (?!HTTP)/,
    say: () => 'The price service could not be reached. Check the internet connection, then try again.',
  },
];

/** A failure in the user's words when its cause is known, else the program's text as it stands. */
export function inUserWords(error: unknown): UserWords {
  const text = errorText(error);
  for (const cause of knownCauses) {
    const found = text.match(cause.test);
    if (found) return { sentence: cause.say(found), detail: text };
  }
  return { sentence: text, detail: null };
}
