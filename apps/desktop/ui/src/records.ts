// The records of the desktop program's commands, generated from the back end's
// declarations (hostRecords.ts), and the page's own types beside them.
export type * from './hostRecords';

// The shell's file dialog, which no back-end command answers.
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface FileDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: FileFilter[];
  title?: string;
}
