import type { ReactNode } from 'react';
import { formatDollars } from '../../format';
import { actionMessageTone } from '../../holding/exportCsv';
import {
  holdingsSorts,
  type HoldingsSort,
  type LeadingSleeve,
  type PortfolioDelta,
  type PortfolioSummary,
  type SnapshotDeltas,
} from '../../portfolio';
import type { PortfolioSymbolRow } from '../../records';
import { ChangeCard } from './ChangeCard';
import { HoldingItem } from './HoldingItem';
import './portfolio.css';

export interface RotationView {
  sleeve: LeadingSleeve;
  count: number;
  index: number;
  paused: boolean;
  names: readonly string[];
  onPick: (index: number) => void;
  onPause: (paused: boolean) => void;
}

interface Props {
  summary: PortfolioSummary;
  delta: PortfolioDelta | null;
  rotation: RotationView;
  holdings: readonly PortfolioSymbolRow[];
  deltas: SnapshotDeltas;
  sort: HoldingsSort;
  search: string;
  expanded: string | null;
  onSort: (sort: HoldingsSort) => void;
  onSearch: (text: string) => void;
  onToggle: (symbol: string) => void;
  onOpenStructure: () => void;
  renderDetail: (symbol: string) => ReactNode;
  actionMessage: string;
  onExport: () => void;
  onOpenDownloads: () => void;
}

export function PortfolioScreen(props: Props) {
  const { summary, rotation } = props;
  return (
    <>
      <div className="summary-grid summary-band">
        <div className="summary-card summary-card-total">
          <div className="label">Portfolio Value</div>
          <div className="metric">{formatDollars(summary.totalValue)}</div>
          <div className="summary-card-note">{summary.totalSymbols} symbols</div>
        </div>
        <div className="summary-card">
          <div className="label">Est. Annual Income</div>
          <div className="metric">{formatDollars(summary.estimatedIncome)}</div>
          <div className="summary-card-note">estimated annual yield</div>
        </div>
        <ChangeCard delta={props.delta} onOpenStructure={props.onOpenStructure} {...rotation} />
      </div>
      <section className="portfolio-section">
        <h3>Holdings overview</h3>
        <div className="holdings-meta">
          {summary.totalSymbols} symbols across {summary.totalAccounts} accounts
        </div>
        <div className="holdings-toolbar">
          <span className="holdings-toolbar-label">Sort:</span>
          {holdingsSorts.map(({ key, label }) => {
            const active = props.sort === key;
            return (
              <button
                key={key}
                type="button"
                className={`sort-btn${active ? ' active' : ''}`}
                aria-pressed={active}
                onClick={() => props.onSort(key)}
              >
                {label}
                {active && (key === 'symbol' ? ' ↑' : ' ↓')}
              </button>
            );
          })}
          <div className="search-input holdings-search">
            <input
              type="search"
              placeholder="Search by symbol, account..."
              autoComplete="off"
              spellCheck={false}
              value={props.search}
              onChange={(e) => props.onSearch(e.target.value)}
            />
          </div>
          <button type="button" className="zarn-btn zarn-btn--secondary" onClick={props.onExport}>
            Export CSV
          </button>
        </div>
        {props.actionMessage !== '' && (
          <div className={`portfolio-message portfolio-message--${actionMessageTone(props.actionMessage)}`} role="button" tabIndex={0} onClick={props.onOpenDownloads}>
            {props.actionMessage} <u>Downloaded here</u>
          </div>
        )}
        <div className="holdings-list">
          {props.holdings.map((h) => (
            <HoldingItem
              key={h.symbol}
              holding={h}
              delta={props.deltas[h.symbol]}
              open={props.expanded === h.symbol}
              onToggle={props.onToggle}
              detail={props.expanded === h.symbol ? props.renderDetail(h.symbol) : null}
            />
          ))}
        </div>
        {props.holdings.length === 0 && <div className="empty-state">No holdings match that filter (yet).</div>}
      </section>
    </>
  );
}
