export type ActionDialogKind = 'demo_readonly';

const demoRefusal = 'demo portfolio is read-only';

/** The display text of a rejection: an Error's message, else the value itself. */
export function errorText(error: unknown): string {
  if (error == null) return '';
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/** Failures that the host's demo refusal caused open the demo dialog instead of a failure text. */
export function classifyCommandError(error: unknown): ActionDialogKind | null {
  return errorText(error).includes(demoRefusal) ? 'demo_readonly' : null;
}
