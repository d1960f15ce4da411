import { describe, expect, it } from 'vitest';
import { fileName } from './fileName';

describe('fileName', () => {
  it.each([
    ['/home/u/.local/share/z/zarn_backup_20240101_000000.db', 'zarn_backup_20240101_000000.db'],
    ['portfolio.db', 'portfolio.db'],
    ['/folder/', ''],
  ])('%s is shown as %s', (path, name) => {
    expect(fileName(path)).toBe(name);
  });
});
