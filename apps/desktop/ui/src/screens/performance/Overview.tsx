import { formatSignedPercent } from '../../format';
import type { SnapshotSummary, SnapshotsSummary } from '../../records';
import { type AllTimeGainerRow, type AllTimeGainers } from './allTime';
import { usd, valueCards } from './figures';
import { FramedTable } from './FramedTable';

interface CardProps {
  className: string;
  modifier: string;
  label: string;
  value: string;
  caption: string;
  ink: string;
  captionInk: string;
}

function ValueCard({ className, modifier, label, value, caption, ink, captionInk }: CardProps) {
  return (
    <div className={className}>
      <div className={`summary-card-label ${modifier}`}>{label}</div>
      <div className="summary-card-value text-3xl perf-card-value" style={{ color: ink }}>
        {value}
      </div>
      <div className="text-xs perf-card-caption" style={{ color: captionInk }}>
        {caption}
      </div>
    </div>
  );
}

export function ValueCards({ newest, summary }: { newest: SnapshotSummary; summary: SnapshotsSummary | null }) {
  const cards = valueCards(newest, summary);
  return (
    <div className="perf-grid-3">
      <ValueCard
        className="summary-card-total"
        modifier="summary-card-label--total"
        label="Total Value"
        value={usd(cards.total)}
        caption={cards.asOf}
        ink="rgb(130, 90, 0)"
        captionInk="rgb(191, 144, 0)"
      />
      <ValueCard
        className="summary-card-in-market"
        modifier="summary-card-label--in-market"
        label="In-Market Value"
        value={usd(cards.inMarket)}
        caption={cards.inMarketShare}
        ink="rgb(0, 77, 64)"
        captionInk="rgb(0, 105, 92)"
      />
      <ValueCard
        className="summary-card-ballast"
        modifier="summary-card-label--ballast"
        label="Ballast Value"
        value={usd(cards.ballast)}
        caption={cards.ballastShare}
        ink="rgb(27, 94, 32)"
        captionInk="rgb(56, 142, 60)"
      />
    </div>
  );
}

function AllTimeTable({ heading, rows, percentFirst }: { heading: string; rows: AllTimeGainerRow[]; percentFirst: boolean }) {
  const pct = (r: AllTimeGainerRow) => (
    <td className="numeric perf-gain">{formatSignedPercent(r.gainPercent)}</td>
  );
  const dollars = (r: AllTimeGainerRow) => <td className="numeric perf-gain">+{usd(r.gainDollar)}</td>;
  return (
    <div>
      <h3 className="text-base perf-heading perf-heading--list">{heading}</h3>
      <FramedTable
        head={
          <>
            <th>Symbol</th>
            <th>Cost Basis</th>
            <th>{percentFirst ? 'Gain (%)' : 'Gain ($)'}</th>
            <th>{percentFirst ? 'Gain ($)' : 'Gain (%)'}</th>
          </>
        }
      >
        {rows.map((r) => (
          <tr key={r.symbol}>
            <td>{r.symbol}</td>
            <td className="numeric">{usd(r.costBasis)}</td>
            {percentFirst ? pct(r) : dollars(r)}
            {percentFirst ? dollars(r) : pct(r)}
          </tr>
        ))}
      </FramedTable>
    </div>
  );
}

export function AllTimeGainersBlock({ lists }: { lists: AllTimeGainers }) {
  if (lists.byDollar.length === 0 && lists.byPercent.length === 0) return null;
  return (
    <div className="perf-grid-2 perf-grid-2--wide-rows">
      {lists.byDollar.length > 0 && <AllTimeTable heading="TOP 5 ALL-TIME GAINERS (BY $)" rows={lists.byDollar} percentFirst={false} />}
      {lists.byPercent.length > 0 && <AllTimeTable heading="TOP 5 ALL-TIME GAINERS (BY %)" rows={lists.byPercent} percentFirst />}
    </div>
  );
}

export function OneSnapshotNotice({ date }: { date: string }) {
  return (
    <div className="neo-notice">
      <div className="neo-notice__title">
        Snapshot captured for <span className="neo-notice__date">{date}</span>
      </div>
      <div className="neo-notice__subtitle">
        Upload another CSV on a different day to automatically record the next snapshot and see performance changes over time.
      </div>
    </div>
  );
}
