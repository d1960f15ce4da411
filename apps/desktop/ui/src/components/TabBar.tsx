import type { ReactNode } from 'react';
import type { TabId } from '../tabs';
import { tabButtons } from '../tabs';

interface Props {
  activeTab: TabId;
  onSelect: (tab: TabId) => void;
  switcher: ReactNode;
}

export function TabBar({ activeTab, onSelect, switcher }: Props) {
  return (
    <nav className="tabs">
      {switcher}
      <span className="switcher-divider" />
      {tabButtons.map(({ id, label }) => (
        <button key={id} type="button" className={`tab${activeTab === id ? ' active' : ''}`} onClick={() => onSelect(id)}>
          {label}
        </button>
      ))}
    </nav>
  );
}
