import { useEffect, useRef, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import type { DataSource } from '../records';

interface Props {
  dataSource: DataSource;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onChoose: (source: DataSource) => void;
}

const sourceLabel: Record<DataSource, string> = { Demo: 'Demo Portfolio', Portfolio: 'My Portfolio' };

/** The item a key moves to from `at` among `count`, going round at both ends; null for any other key. */
function movedTo(key: string, at: number, count: number): number | null {
  if (key === 'ArrowDown') return (at + 1) % count;
  if (key === 'ArrowUp') return (at - 1 + count) % count;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return null;
}

const menuItems = (menu: HTMLElement | null) => [...(menu?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

// A menu button: the arrow keys open the menu and move between its items,
// Escape closes it and gives the focus back to the button.
export function PortfolioSwitcher({ dataSource, open, onToggle, onClose, onChoose }: Props) {
  const group = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  // The item the focus goes to when the menu opens: the first, or the last after ArrowUp.
  const openOn = useRef<'first' | 'last'>('first');

  const items = () => menuItems(menu.current);

  // The focus goes into the menu once, as it opens: the page drawing again
  // while it is open (an answer arriving) leaves it where the keys put it.
  useEffect(() => {
    if (!open) return;
    const list = menuItems(menu.current);
    (openOn.current === 'last' ? list[list.length - 1] : list[0])?.focus();
    openOn.current = 'first';
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!group.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const inside = group.current?.contains(document.activeElement) ?? false;
      onClose();
      if (inside) button.current?.focus();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, onClose]);

  const onButtonKey = (event: ReactKeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    openOn.current = event.key === 'ArrowUp' ? 'last' : 'first';
    if (open) items()[openOn.current === 'last' ? items().length - 1 : 0]?.focus();
    else onToggle();
  };

  const onMenuKey = (event: ReactKeyboardEvent) => {
    if (event.key === 'Tab') {
      onClose();
      return;
    }
    const list = items();
    const next = movedTo(event.key, list.indexOf(document.activeElement as HTMLElement), list.length);
    if (next === null) return;
    event.preventDefault();
    list[next]?.focus();
  };

  const choose = (source: DataSource) => {
    onChoose(source);
    button.current?.focus();
  };

  const item = (source: DataSource, hint?: string) => (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      className={`switcher-item${dataSource === source ? ' active' : ''}`}
      onClick={() => choose(source)}
    >
      {dataSource === source && <span className="switcher-check">✓</span>}
      {sourceLabel[source]}
      {hint && <span className="switcher-item-hint">{hint}</span>}
    </button>
  );

  return (
    <div className="switcher-group" ref={group}>
      <button
        ref={button}
        type="button"
        className="portfolio-switcher"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
        onKeyDown={onButtonKey}
      >
        {sourceLabel[dataSource]}
      </button>
      {dataSource === 'Demo' && <span className="switcher-badge">Demo · Read Only</span>}
      {open && (
        <div className="switcher-menu" role="menu" aria-label="Portfolio" ref={menu} onKeyDown={onMenuKey}>
          {item('Demo', 'Read Only')}
          {item('Portfolio')}
        </div>
      )}
    </div>
  );
}
