import type { ButtonHTMLAttributes } from 'react';

type Props = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'disabled' | 'onClick'> & {
  busy: boolean;
  onClick: (button: HTMLButtonElement) => void;
};

/**
 * A button that does nothing while its action runs, and keeps the focus the
 * while: a disabled button would drop it to the page body.
 */
export function BusyButton({ busy, onClick, type = 'button', ...rest }: Props) {
  return <button {...rest} type={type} aria-disabled={busy} onClick={(e) => !busy && onClick(e.currentTarget)} />;
}
