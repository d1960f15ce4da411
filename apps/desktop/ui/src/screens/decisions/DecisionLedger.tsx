import { useId } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { SortHeader } from '../../components/SortHeader';
import type { AllocationDecision, Valuations } from '../../decisionRecords';
import { AccountLabelChip } from './AccountLabelChip';
import type { PriceRefreshNews } from './ledger';
import {
  decisionTitle,
  deltaColour,
  heldCourse,
  idleDays,
  ledgerTotals,
  loadingFigure,
  money,
  monthRange,
  nextLedgerSort,
  percent,
  priceNeeded,
  pricesFetchedAt,
  priceStatusText,
  signedMoney,
  sortLedger,
  type LedgerSort,
} from './ledger';
import { formatCount } from '../../format';

interface Props {
  confirmed: readonly AllocationDecision[];
  valuations: Valuations;
  sort: LedgerSort;
  aliases: Record<string, string>;
  priceRefreshBusy: boolean;
  loading: boolean;
  priceNews: PriceRefreshNews;
  onSort: (sort: LedgerSort) => void;
  onRefresh: () => void;
  onDelete: (target: { id: number; label: string }) => void;
  onConfigureLabel: () => void;
}

const columns: { label: string; key?: string; tooltip?: string; numeric?: boolean }[] = [
  { label: 'Date Range', key: 'dateRange', tooltip: 'Sort by date' },
  { label: 'Decision' },
  { label: 'Idle Days', numeric: true },
  { label: 'Actual', key: 'actual', tooltip: 'Sort by actual value', numeric: true },
  { label: 'Held Course', numeric: true },
  { label: 'Delta %', key: 'deltaPct', tooltip: 'Sort by delta %', numeric: true },
  { label: 'Delta $', key: 'deltaDollar', tooltip: 'Sort by delta $', numeric: true },
];

type PriceProps = Pick<Props, 'confirmed' | 'valuations' | 'priceRefreshBusy' | 'priceNews'>;

// Inside the price line's live region, which announces them already.
function PriceText(props: PriceProps) {
  const { outage, failed, refused } = props.priceNews;
  if (!props.priceRefreshBusy && outage) {
    return (
      <details className="decision-price-outage">
        <summary>{outage.line}</summary>
        <FailureNotice failure={outage.failure} lead={`${outage.symbols.join(', ')}:`} announce={false} />
      </details>
    );
  }
  return (
    <>
      <span>{priceStatusText(props.priceRefreshBusy, pricesFetchedAt(props.confirmed, props.valuations))}</span>
      {!props.priceRefreshBusy && refused && (
        <FailureNotice failure={refused} lead="Prices could not be updated:" className="decision-price-failure" announce={false} />
      )}
      {!props.priceRefreshBusy && failed.length > 0 && (
        <div className="decision-price-failure">
          Some prices failed to update:
          <ul>
            {failed.map(({ symbol, failure }) => (
              <li key={symbol}>
                <FailureNotice failure={failure} lead={`${symbol}:`} announce={false} />
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}

const refreshHint = 'Force a price fetch now (Yahoo) — useful after confirming a new trim today';

function PriceStatus(props: PriceProps & Pick<Props, 'loading' | 'onRefresh'>) {
  // Kept focusable while busy: a disabled button would drop the focus to the page.
  const idle = !props.priceRefreshBusy && !props.loading;
  const hintId = useId();
  return (
    <div className="decision-price-status">
      <div title="Source prices auto-refresh on the first visit each day" role="status">
        <PriceText {...props} />
      </div>
      {/* The page draws the button's hint, under it and towards the page, so that it stays inside the window. */}
      <span className="hint-anchor">
        <button
          type="button"
          className="decision-refresh-link"
          aria-describedby={hintId}
          aria-disabled={!idle}
          onClick={() => idle && props.onRefresh()}
        >
          Refresh now
        </button>
        <span id={hintId} role="tooltip" className="hint">
          {refreshHint}
        </span>
      </span>
    </div>
  );
}

export function DecisionLedger(props: Props) {
  const { confirmed, valuations, sort } = props;
  if (confirmed.length === 0) {
    return (
      <div className="empty-state">
        No confirmed decisions yet. Use <strong>Import Decisions from Transactions</strong> below to scan and confirm
        capital transitions.
      </div>
    );
  }
  const rows = sortLedger(confirmed, valuations, sort);
  const totals = ledgerTotals(confirmed, valuations);
  const total = (text: string) => (totals.loading ? loadingFigure : text);
  return (
    <>
      <PriceStatus {...props} />
      <div className="framed-table">
        <table className="zarn-table decision-ledger">
          <thead>
            <tr>
              {columns.map(({ key, label, numeric, tooltip }) =>
                key ? (
                  <SortHeader
                    key={label}
                    className={numeric ? 'numeric' : undefined}
                    title={tooltip}
                    style={{ cursor: 'pointer' }}
                    sort={key === sort.key ? (sort.dir === 'asc' ? 'ascending' : 'descending') : 'none'}
                    onSort={() => props.onSort(nextLedgerSort(sort, key))}
                  >
                    {label}
                    {key === sort.key && (sort.dir === 'asc' ? ' ▲' : ' ▼')}
                  </SortHeader>
                ) : (
                  <th key={label} className={numeric ? 'numeric' : undefined} title={tooltip}>
                    {label}
                  </th>
                ),
              )}
              <th style={{ width: 36 }}>
                <span className="visually-hidden">Delete</span>
              </th>
            </tr>
          </thead>
          <tbody data-focus-list="">
            {rows.map((d) => {
              const v = valuations[d.id];
              const needed = priceNeeded(v);
              // a figure while its valuation loads, a dash when there is none
              const figure = (text: string) => (v === undefined ? loadingFigure : needed ? '—' : text);
              const days = idleDays(d);
              const title = decisionTitle(d);
              return (
                <tr key={d.id} data-focus-row="">
                  <td>{monthRange(d)}</td>
                  <td>
                    {title}
                    <AccountLabelChip accountId={d.account_id} aliases={props.aliases} onConfigure={props.onConfigureLabel} />
                  </td>
                  <td className="numeric">{days === null ? '—' : formatCount(days)}</td>
                  <td className="numeric">{figure(money(v?.actual_value))}</td>
                  <td className="numeric">{figure(money(heldCourse(v)))}</td>
                  <td className="numeric" style={{ color: deltaColour(v?.decision_delta_percent), fontWeight: 600 }}>
                    {figure(percent(v?.decision_delta_percent))}
                  </td>
                  {needed ? (
                    <td className="numeric" style={{ color: '#9f7d7d', fontWeight: 500 }}>
                      Price needed
                    </td>
                  ) : (
                    <td className="numeric" style={{ color: deltaColour(v?.decision_delta), fontWeight: 700 }}>
                      {figure(signedMoney(v?.decision_delta))}
                    </td>
                  )}
                  <td>
                    <button
                      type="button"
                      className="decision-delete"
                      title="Delete this decision (e.g. duplicate)"
                      aria-label={`Delete decision ${title} • ${monthRange(d)}`}
                      onClick={() => props.onDelete({ id: d.id, label: `${title} • ${monthRange(d)}` })}
                    >
                      ×
                    </button>
                  </td>
                </tr>
              );
            })}
            <tr className="decision-totals">
              <td>Totals</td>
              <td>{totals.countText}</td>
              <td className="numeric">—</td>
              <td className="numeric">{total(money(totals.sumActual))}</td>
              <td className="numeric">{total(money(totals.sumHeld))}</td>
              <td className="numeric" style={{ color: deltaColour(totals.deltaPercent) }}>
                {total(percent(totals.deltaPercent))}
              </td>
              <td className="numeric" style={{ color: deltaColour(totals.delta) }}>
                {total(signedMoney(totals.delta))}
              </td>
              <td />
            </tr>
          </tbody>
        </table>
      </div>
    </>
  );
}
