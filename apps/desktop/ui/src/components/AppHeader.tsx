import logoUrl from '../assets/zarn-logo.png';

function GearIcon() {
  return (
    <svg className="gear-icon" viewBox="0 0 24 24" fill="none" stroke="#0F172A" strokeWidth={1.5} aria-hidden="true">
      <path
        strokeLinecap="round"
        strokeLinejoin="round"
        d="M10.3 3.3a1.7 1.7 0 0 1 3.4 0l.2 1.2a7.5 7.5 0 0 1 1.9 1.1l1.1-.5a1.7 1.7 0 0 1 2.2.8l.1.2a1.7 1.7 0 0 1-.5 2.2l-1 .7a7.5 7.5 0 0 1 0 2.2l1 .7a1.7 1.7 0 0 1 .5 2.2l-.1.2a1.7 1.7 0 0 1-2.2.8l-1.1-.5a7.5 7.5 0 0 1-1.9 1.1l-.2 1.2a1.7 1.7 0 0 1-3.4 0l-.2-1.2a7.5 7.5 0 0 1-1.9-1.1l-1.1.5a1.7 1.7 0 0 1-2.2-.8l-.1-.2a1.7 1.7 0 0 1 .5-2.2l1-.7a7.5 7.5 0 0 1 0-2.2l-1-.7a1.7 1.7 0 0 1-.5-2.2l.1-.2a1.7 1.7 0 0 1 2.2-.8l1.1.5a7.5 7.5 0 0 1 1.9-1.1z"
      />
      <circle cx="12" cy="12" r="3" />
    </svg>
  );
}

export function AppHeader({ onSettings }: { onSettings: () => void }) {
  return (
    <header className="header">
      <img src={logoUrl} alt="ZARN // Terminal" className="header-logo" width={44} height={44} />
      <div className="header-content">
        <h1 className="header-title">ZARN // Terminal</h1>
        <div className="header-subtitle">Sovereign Allocator Dashboard. Know what you own. Structure compounds.</div>
      </div>
      <button type="button" className="zarn-btn zarn-btn--secondary" title="Settings" onClick={onSettings}>
        <GearIcon />
        Settings
      </button>
    </header>
  );
}
