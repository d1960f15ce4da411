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
