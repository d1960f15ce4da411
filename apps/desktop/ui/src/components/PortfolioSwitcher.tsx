import { useEffect, useRef } from 'react';
import type { DataSource } from '../records';

interface Props {
  dataSource: DataSource;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onChoose: (source: DataSource) => void;
}

const sourceLabel: Record<DataSource, string> = { Demo: 'Demo Portfolio', Portfolio: 'My Portfolio' };

export function PortfolioSwitcher({ dataSource, open, onToggle, onClose, onChoose }: Props) {
  const group = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!group.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, onClose]);

  const item = (source: DataSource, hint?: string) => (
    <button
      type="button"
      role="menuitem"
      className={`switcher-item${dataSource === source ? ' active' : ''}`}
      onClick={() => onChoose(source)}
    >
      {dataSource === source && <span className="switcher-check">✓</span>}
      {sourceLabel[source]}
      {hint && <span className="switcher-item-hint">{hint}</span>}
    </button>
  );

  return (
    <div className="switcher-group" ref={group}>
      <button type="button" className="portfolio-switcher" aria-haspopup="menu" aria-expanded={open} onClick={onToggle}>
        {sourceLabel[dataSource]}
      </button>
      {dataSource === 'Demo' && <span className="switcher-badge">Demo · Read Only</span>}
      {open && (
        <div className="switcher-menu" role="menu">
          {item('Demo', 'Read Only')}
          {item('Portfolio')}
        </div>
      )}
    </div>
  );
}
