import { memo, type ReactNode } from 'react';
import { changeArrow, countText, formatDollarsCents, formatGain, formatShares, formatShortDate, formatSignedDollars, formatSignedPercent, machineText, withTrueMinus } from '../../format';
import { accountLabel, deltaTone, gainClass, type AccountAliases, type SnapshotDelta } from '../../portfolio';
import type { PortfolioSymbolRow } from '../../records';

function DeltaBlock({ delta }: { delta: SnapshotDelta | undefined }) {
  if (!delta) return <div className="snapshot-delta" />;
  if (delta.status === 'NEW') return <div className="snapshot-delta snapshot-delta--new">NEW</div>;
  return (
    <div className={`snapshot-delta snapshot-delta--${deltaTone(delta.pct)}`}>
      <span className="snapshot-delta-main">
        {changeArrow(delta.pct)} {formatSignedPercent(delta.pct)}
      </span>
      <span className="snapshot-delta-dollar">{formatSignedDollars(delta.dollarChange)}</span>
      <span className="snapshot-delta-label">vs {formatShortDate(delta.previousDate)}</span>
    </div>
  );
}

function GainLine({ gain, percent }: { gain: number | null; percent: number | null }) {
  const text = formatGain(gain, percent);
  return <span className={`gain-loss-combined ${gainClass(text)}`}>{text}</span>;
}

const accountColumns = [
  'Account',
  'Current Value',
  'Quantity',
  'Last Price',
  'Purchase Price',
  'Gain/Loss $',
  'Gain/Loss %',
  'Cost Basis',
];

function AccountsTable({ holding, aliases }: { holding: PortfolioSymbolRow; aliases: AccountAliases }) {
  return (
    <div className="portfolio-details-table">
      <table className="zarn-table">
        <thead>
          <tr>
            {accountColumns.map((c) => (
              <th key={c}>{c}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {holding.rows.map((row, i) => (
            <tr key={`${row.account}-${machineText(i)}`}>
              <td>{accountLabel(row.account, aliases)}</td>
              <td className="numeric">{formatDollarsCents(row.currentValue)}</td>
              <td className="numeric">{row.quantity}</td>
              <td className="numeric">{row.lastPrice}</td>
              <td className="numeric">{row.purchasePrice}</td>
              <td className={`numeric ${gainClass(row.gainLoss)}`}>{row.gainLoss}</td>
              <td className={`numeric ${gainClass(row.gainLossPercent)}`}>{withTrueMinus(row.gainLossPercent)}</td>
              <td className="numeric">{row.costBasis}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

interface Props {
  /** Measures the drawn row for the list's window. */
  rowRef: (el: HTMLElement | null) => void;
  holding: PortfolioSymbolRow;
  /** Account labels set in Settings: the accounts are named by them. */
  aliases: AccountAliases;
  delta: SnapshotDelta | undefined;
  open: boolean;
  onToggle: (symbol: string) => void;
  /** Price history and transactions of the open holding. */
  detail?: ReactNode;
}

// Kept from one render of the list to the next: the window redraws only the rows whose props changed.
export const HoldingItem = memo(function HoldingItem({ rowRef, holding, aliases, delta, open, onToggle, detail }: Props) {
  const toggle = () => onToggle(holding.symbol);
  return (
    <div ref={rowRef} className="portfolio-holding-item">
      <div
        className="portfolio-holding-header"
        role="button"
        tabIndex={0}
        aria-expanded={open}
        onClick={toggle}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            toggle();
          }
        }}
      >
        <div className="portfolio-header-left">
          <span className="expand-icon">{open ? '▼' : '▶'}</span>
          <div className="symbol-block">
            <div className="symbol">{holding.symbol}</div>
            <div className="account-count">{countText(holding.rows.length, 'account')}</div>
          </div>
          <div className="description-block">
            <div className="description" title={holding.description}>
              {holding.description}
            </div>
            {holding.category !== '' && <span className="category-badge">{holding.category}</span>}
          </div>
        </div>
        <div className="portfolio-header-right">
          <DeltaBlock delta={delta} />
          <div className="value-stack">
            <span className="total-value">{formatDollarsCents(holding.totalValue ?? 0)}</span>
            <GainLine gain={holding.totalGainLoss} percent={holding.gainLossPercent} />
            <span className="total-shares">{formatShares(holding.totalQuantity ?? 0)}</span>
          </div>
        </div>
      </div>
      {open && holding.rows.length > 0 && <AccountsTable holding={holding} aliases={aliases} />}
      {open && detail}
    </div>
  );
});

/** The broker's pending-activity line: part of the total, but no holding, so it has no gain, category or accounts table. */
export function PendingActivityItem({ value }: { value: number }) {
  return (
    <div className="portfolio-holding-item portfolio-pending-item">
      <div className="portfolio-holding-header">
        <div className="portfolio-header-left">
          <span className="expand-icon" />
          <div className="symbol-block">
            <div className="symbol">Pending Activity</div>
          </div>
          <div className="description-block">
            <div className="description">Not yet settled; counted in the portfolio value</div>
          </div>
        </div>
        <div className="portfolio-header-right">
          <div className="value-stack">
            <span className="total-value">{formatDollarsCents(value)}</span>
          </div>
        </div>
      </div>
    </div>
  );
}
