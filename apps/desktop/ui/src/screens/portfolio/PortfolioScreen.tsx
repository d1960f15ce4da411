import type { ReactNode } from 'react';
import { WindowedCards } from '../../components/WindowedRows';
import { countText, formatDollars } from '../../format';
import { actionMessageTone } from '../../holding/exportCsv';
import {
  holdingsSorts,
  incomeUnknownNote,
  type AccountAliases,
  type HoldingsSort,
  type LeadingSleeve,
  type PortfolioDelta,
  type PortfolioSummary,
  type SnapshotDeltas,
} from '../../portfolio';
import type { PortfolioSymbolRow } from '../../records';
import { useRowWindow } from '../../windowing/useRowWindow';
import { ChangeCard } from './ChangeCard';
import { HoldingItem, PendingActivityItem } from './HoldingItem';
import './portfolio.css';

export interface RotationView {
  sleeve: LeadingSleeve;
  count: number;
  index: number;
  paused: boolean;
  /** Stopped by the user with the card's pause control. */
  stopped: boolean;
  names: readonly string[];
  onPick: (index: number) => void;
  onHover: (over: boolean) => void;
  onFocusInside: (inside: boolean) => void;
  onStop: (stopped: boolean) => void;
}

interface Props {
  summary: PortfolioSummary;
  delta: PortfolioDelta | null;
  rotation: RotationView;
  holdings: readonly PortfolioSymbolRow[];
  aliases: AccountAliases;
  /** The pending-activity line's value, listed below the holdings so that the list adds up to the card; 0 hides it. */
  pending: number;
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

// A closed row's height before it is measured (4.625rem and its 2px margin),
// and the rows drawn beyond the view on each side.
const holdingEstimate = 76;
const holdingOverscan = 6;

type ListProps = Pick<Props, 'holdings' | 'aliases' | 'deltas' | 'expanded' | 'onToggle' | 'renderDetail'>;

/** The holdings near the view; the rest stand as empty space of their height. */
function HoldingsList({ holdings, aliases, deltas, expanded, onToggle, renderDetail }: ListProps) {
  const win = useRowWindow<HTMLDivElement>(holdings.length, holdingEstimate, holdingOverscan);
  const at = (i: number) => holdings[i] as PortfolioSymbolRow;
  return (
    <WindowedCards
      win={win}
      rowKey={(i) => at(i).symbol}
      row={(i, ref) => {
        const h = at(i);
        return (
          <HoldingItem
            rowRef={ref}
            holding={h}
            aliases={aliases}
            delta={deltas[h.symbol]}
            open={expanded === h.symbol}
            onToggle={onToggle}
            detail={expanded === h.symbol ? renderDetail(h.symbol) : null}
          />
        );
      }}
    />
  );
}

export function PortfolioScreen(props: Props) {
  const { summary, rotation } = props;
  return (
    <>
      <div className="summary-grid summary-band">
        <div className="summary-card summary-card-total">
          <div className="label">Portfolio Value</div>
          <div className="metric">{formatDollars(summary.totalValue)}</div>
          <div className="summary-card-note">{countText(summary.totalSymbols, 'symbol')}</div>
        </div>
        <div className="summary-card">
          <div className="label">Est. Annual Income</div>
          <div className="metric">{summary.estimatedIncome === null ? '—' : formatDollars(summary.estimatedIncome)}</div>
          <div className="summary-card-note">{summary.estimatedIncome === null ? incomeUnknownNote : 'estimated annual yield'}</div>
        </div>
        <ChangeCard delta={props.delta} onOpenStructure={props.onOpenStructure} {...rotation} />
      </div>
      <section className="portfolio-section">
        <h3>Holdings overview</h3>
        <div className="holdings-meta">
          {countText(summary.totalSymbols, 'symbol')} across {countText(summary.totalAccounts, 'account')}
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
          <HoldingsList
            holdings={props.holdings}
            aliases={props.aliases}
            deltas={props.deltas}
            expanded={props.expanded}
            onToggle={props.onToggle}
            renderDetail={props.renderDetail}
          />
        </div>
        {props.pending !== 0 && <PendingActivityItem value={props.pending} />}
        {props.holdings.length === 0 && <div className="empty-state">No holdings match that filter (yet).</div>}
      </section>
    </>
  );
}
