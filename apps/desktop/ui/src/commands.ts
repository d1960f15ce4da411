import type { HostCommands } from './hostCommands';
import type { FileDialogOptions } from './records';

// Every command the page sends: the back end's, and the file dialog the shell
// answers itself.
export interface Commands extends HostCommands {
  'plugin:dialog|open': { args: { options: FileDialogOptions }; result: string | string[] | null };
}

export type CommandName = keyof Commands;
export type ArgsOf<C extends CommandName> = Commands[C]['args'];
export type ResultOf<C extends CommandName> = Commands[C]['result'];
