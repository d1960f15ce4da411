import { useMemo, useState } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { refocusWhenLost } from '../../components/focusPlace';
import { SortHeader } from '../../components/SortHeader';
import { WindowedTableRows } from '../../components/WindowedRows';
import type { CommandFailure } from '../../errors';
import { compactMoney, formatCount, formatDollars, formatDollarsCents, formatPercent } from '../../format';
import { annualIncome } from '../../income';
import { incomeUnknownNote } from '../../portfolio';
import type { PortfolioSymbolRow } from '../../records';
import {
  defaultYieldsSort,
  editFieldLabel,
  figureOrDash,
  nextYieldsSort,
  sortYields,
  storedEditText,
  yieldSummary,
  type EditField,
  type YieldsSort,
  type YieldGroup,
  type YieldsSortKey,
} from './yields';
import { useRowWindow } from '../../windowing/useRowWindow';
import type { EditOutcome } from './useMarketDataEdit';
import './yields.css';

interface Props {
  holdings: readonly PortfolioSymbolRow[];
  /** The broker's pending line: counted in the total, no holding. */
  pending: number;
  totalPortfolioValue: number;
  onEdit: (symbol: string, field: EditField, text: string) => Promise<EditOutcome>;
}

function Card({ label, value, title, children }: { label: string; value: string; title?: string; children?: React.ReactNode }) {
  return (
    <div className="summary-card">
      <div className="label">{label}</div>
      <div className="metric" title={title}>
        {value}
      </div>
      <div className="card-note">{children}</div>
    </div>
  );
}

function Money({ label, x, children }: { label: string; x: number; children?: React.ReactNode }) {
  const m = compactMoney(x);
  return (
    <Card label={label} value={m.display} title={m.full}>
      {children}
    </Card>
  );
}

/** A field found by its accessible name, wherever the table now draws it. */
const fieldNamed = (label: string | null) => (label ? document.querySelector<HTMLElement>(`.yields-table [aria-label="${CSS.escape(label)}"]`) : null);

interface EditCellProps extends Pick<Props, 'onEdit'> {
  holding: PortfolioSymbolRow;
  field: EditField;
  stored: number | null;
  onFailure: (failure: EditFailure | null) => void;
}

function EditCell({ holding, field, stored, onEdit, onFailure }: EditCellProps) {
  return (
    <td className="numeric">
      <input
        type="number"
        step="0.01"
        className="market-data-input"
        placeholder="—"
        aria-label={editFieldLabel(holding.symbol, field)}
        defaultValue={storedEditText(stored)}
        onBlur={(e) => {
          const input = e.currentTarget;
          if (input.value === storedEditText(stored)) return;
          // A saved figure can move its row: the field the user went on to is found again.
          const next = e.relatedTarget instanceof HTMLElement ? e.relatedTarget.getAttribute('aria-label') : null;
          void onEdit(holding.symbol, field, input.value).then((outcome) => {
            if (outcome !== 'saved') input.value = storedEditText(stored);
            onFailure(typeof outcome === 'string' ? null : { symbol: holding.symbol, field, failure: outcome });
            return refocusWhenLost(() => fieldNamed(next));
          });
        }}
      />
    </td>
  );
}

interface EditFailure {
  symbol: string;
  field: EditField;
  failure: CommandFailure;
}

// A row's height before it is measured, and the rows drawn beyond the view on each side.
const rowEstimate = 45;
const rowOverscan = 20;

const sortHeaders: { key: YieldsSortKey | null; label: string }[] = [
  { key: 'symbol', label: 'Symbol' },
  { key: null, label: 'Shares' },
  { key: null, label: 'Price' },
  { key: null, label: 'PE(TTM)' },
  { key: 'yield', label: '12M Yield' },
  { key: null, label: '30-Day SEC Yield' },
  { key: 'value', label: 'Value' },
  { key: 'income', label: 'Annual Income' },
];

/** A group of holdings by their yield: how many, their value and its share, and which. */
function GroupCard({ label, group }: { label: string; group: YieldGroup }) {
  return (
    <Card label={label} value={formatCount(group.symbols.length)}>
      {compactMoney(group.value).display} ({formatPercent(group.percent)})
      {group.symbols.length > 0 && <div className="card-small">{group.symbols.join(', ')}</div>}
    </Card>
  );
}

const yieldText = (x: number | null) => (x === null ? '—' : formatPercent(x, 2));

// The columns before Value, which the pending and total lines span.
const valueColumn = sortHeaders.findIndex((h) => h.key === 'value');

const incomeText = (x: number | null) => (x === null ? '—' : formatDollarsCents(x));

export function YieldsScreen({ holdings, pending, totalPortfolioValue, onEdit }: Props) {
  const [sort, setSort] = useState<YieldsSort>(defaultYieldsSort);
  const [editFailure, setEditFailure] = useState<EditFailure | null>(null);
  const s = useMemo(() => yieldSummary(holdings, pending, totalPortfolioValue), [holdings, pending, totalPortfolioValue]);
  const rows = useMemo(() => sortYields(holdings, sort), [holdings, sort]);
  const win = useRowWindow<HTMLTableSectionElement>(rows.length, rowEstimate, rowOverscan);
  const everyYieldKnown = s.unknown.symbols.length === 0 && pending === 0;
  return (
    <section className="portfolio-section yields-screen">
      <h3>Yields</h3>
      <div className="summary-grid screen-cards">
        {s.totalAnnualIncome === null ? (
          <Card label="Annual Income" value="—">
            {incomeUnknownNote}
          </Card>
        ) : (
          <Money label="Annual Income" x={s.totalAnnualIncome}>
            From 30-day SEC yields, else 12-month yields
          </Money>
        )}
        <Money label="Yielding Assets" x={s.yielding.value}>
          {formatPercent(s.yielding.percent)} of portfolio
        </Money>
        <Card label="Weighted Yield" value={yieldText(s.weightedAvgYield)}>
          Based on yielding assets only
        </Card>
        <Card label="Yielding Symbols" value={formatCount(s.yielding.symbols.length)}>
          Out of {formatCount(holdings.length)} total symbols
        </Card>
      </div>
      <div className="summary-grid screen-cards">
        <Money label="Total Assets" x={s.totalPortfolioValue}>
          Complete portfolio value
        </Money>
        <GroupCard label="Non-Yielding" group={s.nonYielding} />
        {s.unknown.symbols.length > 0 && <GroupCard label="Yield Unknown" group={s.unknown} />}
        {pending !== 0 && (
          <Money label="Pending Activity" x={s.pending.value}>
            {formatPercent(s.pending.percent)} of portfolio · not yet settled
          </Money>
        )}
        <Card label="Total Yield" value={yieldText(s.knownYield)}>
          {everyYieldKnown ? 'Across entire portfolio' : 'Across holdings of known yield'}
        </Card>
        <Money label="Bond Principal" x={s.totalBondPrincipal}>
          {s.bondBreakdown.length > 0 && (
            <>
              {s.bondBreakdown.map((b) => (
                <div key={b.type} className="card-small">
                  {b.type}: {b.symbolList} · {formatDollars(b.value)}
                </div>
              ))}
              <div className="card-small card-rule">Treasury principal can appreciate with Fed rate decreases</div>
            </>
          )}
        </Money>
      </div>
      {editFailure && (
        <FailureNotice
          failure={editFailure.failure}
          lead={`${editFieldLabel(editFailure.symbol, editFailure.field)} not saved:`}
          className="yields-edit-failure"
        />
      )}
      <table className="zarn-table yields-table">
        <thead>
          <tr>
            {sortHeaders.map(({ key, label }) =>
              key === null ? (
                <th key={label}>{label}</th>
              ) : (
                <SortHeader
                  key={label}
                  className="sort-header"
                  sort={sort.key === key ? (sort.dir === 'asc' ? 'ascending' : 'descending') : 'none'}
                  onSort={() => setSort(nextYieldsSort(sort, key))}
                >
                  {label}
                  {sort.key === key && (sort.dir === 'asc' ? ' ↑' : ' ↓')}
                </SortHeader>
              ),
            )}
          </tr>
        </thead>
        <tbody ref={win.listRef} onFocus={win.onFocus} onBlur={win.onBlur}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={sortHeaders.length}>No assets found in your portfolio.</td>
            </tr>
          ) : (
            <WindowedTableRows
              win={win}
              columns={sortHeaders.length}
              rowKey={(i) => rows[i]?.symbol ?? i}
              row={(i, ref) => {
                const h = rows[i] as PortfolioSymbolRow;
                return (
                  <tr ref={ref}>
                    <td title={h.rows[0]?.description}>{h.symbol}</td>
                    <td className="numeric">{figureOrDash(h.number_of_shares)}</td>
                    <td className="numeric">{figureOrDash(h.current_price, 'money')}</td>
                    <EditCell holding={h} field="trailing_pe" stored={h.trailing_pe} onEdit={onEdit} onFailure={setEditFailure} />
                    <EditCell holding={h} field="yield_12_month_trailing" stored={h.yield_12_month_trailing} onEdit={onEdit} onFailure={setEditFailure} />
                    <td className="numeric">{h.yield_30_day_sec == null ? '—' : formatPercent(h.yield_30_day_sec, 2)}</td>
                    <td className="numeric">{formatDollarsCents(h.totalValue ?? 0)}</td>
                    <td className="numeric">{incomeText(annualIncome(h))}</td>
                  </tr>
                );
              }}
            />
          )}
        </tbody>
        <tfoot>
          {pending !== 0 && (
            <tr className="yields-pending">
              <td colSpan={valueColumn}>Pending Activity</td>
              <td className="numeric">{formatDollarsCents(pending)}</td>
              <td className="numeric">—</td>
            </tr>
          )}
          <tr className="yields-total">
            <td colSpan={valueColumn}>Total</td>
            <td className="numeric">{formatDollarsCents(s.totalPortfolioValue)}</td>
            <td className="numeric">{incomeText(s.totalAnnualIncome)}</td>
          </tr>
        </tfoot>
      </table>
      <div className="screen-note">
        <strong>Note:</strong> Income estimates are based on 30-day SEC yields (12-month yields where a fund has none)
        and current portfolio values; a holding without either has no estimate (—). Actual
        income may vary based on reinvestment, market conditions, and distribution schedules.
      </div>
    </section>
  );
}
