/** The last part of a path: the name a file is shown by. */
export function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
