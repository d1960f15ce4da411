// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { CommandFailure } from '../errors';
import { DatabaseNotices } from './DatabaseNotices';

afterEach(cleanup);

const damaged = { text: 'The portfolio file is damaged.', restorable: ['/d/zarn_backup_20261201.db'] };
const base = { notices: [damaged], restoring: null, outcome: '', failure: null, restore: () => undefined };

describe('DatabaseNotices', () => {
  it('is an alert while the file is damaged, a plain status once a restore made it sound', () => {
    const { container, rerender } = render(<DatabaseNotices {...base} />);
    expect(container.querySelector('section')?.getAttribute('role')).toBe('alert');
    expect(container.querySelector('button')?.textContent).toBe('Restore zarn_backup_20261201.db');
    rerender(<DatabaseNotices {...base} notices={[]} outcome="Database restored from zarn_backup_20261201.db." />);
    const section = container.querySelector('section');
    expect(section?.getAttribute('role')).toBe('status');
    expect(section?.className).toContain('database-notices--done');
    expect(section?.textContent).toBe('Database restored from zarn_backup_20261201.db.');
  });

  it("tells a failed restore in the user's words beside the notice it leaves", () => {
    const failure = CommandFailure.of('io error: Backup file does not exist: /d/zarn_backup_20261201.db');
    const { container } = render(<DatabaseNotices {...base} failure={failure} />);
    expect(container.querySelector('section')?.getAttribute('role')).toBe('alert');
    expect(container.querySelector('.failure-notice__sentence')?.textContent).toMatch(/^Restore failed: The file is not there any more/);
  });
});
