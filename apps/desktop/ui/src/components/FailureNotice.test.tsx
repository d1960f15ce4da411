// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { CommandFailure } from '../errors';
import { FailureNotice } from './FailureNotice';

afterEach(cleanup);

describe('FailureNotice', () => {
  it("says the user's sentence after what failed, and folds the program's text under it", () => {
    const { container } = render(<FailureNotice failure={CommandFailure.of('io error: Directory does not exist: /media/usb')} lead="Backup failed:" />);
    const notice = container.querySelector('.failure-notice');
    expect(notice?.getAttribute('role')).toBe('alert');
    expect(notice?.querySelector('.failure-notice__sentence')?.textContent).toBe('Backup failed: That folder is not there any more. Choose another folder.');
    const fold = notice?.querySelector('details.program-text');
    expect(fold?.hasAttribute('open')).toBe(false);
    expect(fold?.querySelector('summary')?.textContent).toBe('What the program said');
    expect(fold?.querySelector('code')?.textContent).toBe('io error: Directory does not exist: /media/usb');
  });

  it('folds nothing under a refusal the program worded for the user, and is no alert of its own inside a live region', () => {
    const text = 'This decision names the VTI sale of 2024-03-11 twice. Name each trade once.';
    const { container } = render(<FailureNotice failure={CommandFailure.of(text)} announce={false} />);
    expect(container.querySelector('.failure-notice')?.getAttribute('role')).toBeNull();
    expect(container.querySelector('.failure-notice__sentence')?.textContent).toBe(text);
    expect(container.querySelector('details')).toBeNull();
  });
});
