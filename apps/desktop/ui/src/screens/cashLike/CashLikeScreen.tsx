import { Fragment, useEffect, useId, useMemo, useRef, useState } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { holdFocusPlace } from '../../components/focusPlace';
import type { CommandFailure } from '../../errors';
import { compactMoney, formatPercent, machineText } from '../../format';
import type { CashLikeHolding, PortfolioSymbolRow } from '../../records';
import {
  cashLikeSummary,
  moveHighlight,
  pickerCandidates,
  pickerEmptyText,
  tableDollars,
  type CashLikeSummary,
} from './cashlike';
import './cashlike.css';

export interface PickerState {
  open: boolean;
  search: string;
  highlight: number;
}

interface Props {
  holdings: readonly PortfolioSymbolRow[];
  /** What the back end counts as cash-like, and why. */
  cashLike: readonly CashLikeHolding[];
  picker: PickerState;
  onPicker: (picker: PickerState) => void;
  /** 'done' once added, else why not ('toldInDialog' when a dialog said it). */
  onAdd: (symbol: string) => Promise<'done' | 'toldInDialog' | CommandFailure>;
  onRemove: (symbol: string) => Promise<'done' | 'toldInDialog' | CommandFailure>;
}

function MoneyCard({ label, x }: { label: string; x: number }) {
  const m = compactMoney(x);
  return (
    <div className="summary-card">
      <div className="label">{label}</div>
      <div className="metric" title={m.full}>
        {m.display}
      </div>
    </div>
  );
}

function Picker({ holdings, summary, picker, onPicker, onAdd }: Pick<Props, 'holdings' | 'picker' | 'onPicker' | 'onAdd'> & { summary: CashLikeSummary }) {
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  const [failure, setFailure] = useState<CommandFailure | null>(null);
  useEffect(() => {
    const timer = window.setTimeout(() => input.current?.focus(), 50);
    return () => window.clearTimeout(timer);
  }, []);
  const candidates = pickerCandidates(holdings, summary, picker.search);
  const add = async (symbol: string) => {
    // The picker closes: the focus goes back to the button that opened it.
    const refocus = input.current ? holdFocusPlace(input.current) : null;
    const outcome = await onAdd(symbol);
    setFailure(typeof outcome === 'string' ? null : outcome);
    if (outcome === 'done') {
      onPicker({ open: false, search: '', highlight: 0 });
      await refocus?.();
    }
  };
  return (
    <div className="add-asset-picker">
      <input
        ref={input}
        type="text"
        placeholder="Search symbols..."
        role="combobox"
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={candidates.length > 0 ? `${listId}-${machineText(picker.highlight)}` : undefined}
        value={picker.search}
        onChange={(e) => onPicker({ ...picker, search: e.target.value, highlight: 0 })}
        onKeyDown={(e) => {
          if (e.key === 'Escape') onPicker({ ...picker, open: false });
          else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            e.preventDefault();
            onPicker({ ...picker, highlight: moveHighlight(picker.highlight, e.key, candidates.length) });
          } else if (e.key === 'Enter') {
            const chosen = candidates[picker.highlight];
            if (chosen) void add(chosen.symbol);
          }
        }}
      />
      {failure && <FailureNotice failure={failure} lead="Not added:" className="add-asset-picker__failure" />}
      {/* Focusable so that a long list scrolls by keyboard too. */}
      <div id={listId} className="add-asset-picker__list" role="listbox" aria-label="Symbols to add" tabIndex={0}>
        {candidates.length === 0 ? (
          <div className="add-asset-picker__empty" role="option" aria-selected="false" aria-disabled="true">
            {pickerEmptyText(summary, picker.search)}
          </div>
        ) : (
          candidates.map((h, i) => (
            <div
              key={h.symbol}
              id={`${listId}-${machineText(i)}`}
              role="option"
              aria-selected={i === picker.highlight}
              className="add-asset-picker__item"
              style={i === picker.highlight ? { background: '#EDF2F7' } : undefined}
              onClick={() => void add(h.symbol)}
            >
              <strong>{h.symbol}</strong> <span className="add-asset-picker__desc">{h.description}</span>
            </div>
          ))
        )}
      </div>
    </div>
  );
}

const pct = (x: number | null) => (x === null ? '—' : formatPercent(x, 2));
const dollars = (x: number | null) => (x === null ? '—' : tableDollars(x));
const compact = (x: number | null) => (x === null ? { display: '—', full: 'unknown' } : compactMoney(x));

/** A range whose line may break between its two figures, never inside one. */
function RangeFigures({ low, high }: { low: string; high: string }) {
  return (
    <>
      <span className="range-figure">{low} -</span> <span className="range-figure">{high}</span>
    </>
  );
}

export function CashLikeScreen(props: Props) {
  const { holdings, cashLike, picker, onPicker } = props;
  const summary = useMemo(() => cashLikeSummary(holdings, cashLike), [holdings, cashLike]);
  const inc12 = compact(summary.totalAnnualIncome12m);
  const inc30 = compact(summary.totalAnnualIncome30day);
  const [removeFailure, setRemoveFailure] = useState<{ symbol: string; failure: CommandFailure } | null>(null);
  const remove = async (symbol: string) => {
    const outcome = await props.onRemove(symbol);
    setRemoveFailure(typeof outcome === 'string' ? null : { symbol, failure: outcome });
  };
  return (
    <section className="portfolio-section cashlike-screen">
      <h3>Cash-like Assets</h3>
      <div className="summary-grid screen-cards">
        <MoneyCard label="Taxable Dry Powder" x={summary.taxableTotal} />
        <MoneyCard label="Tax-Advantaged Liquid" x={summary.taxAdvantagedTotal} />
        <MoneyCard label="Total Cash-Like Assets" x={summary.totalCashLike} />
        <MoneyCard label="Tax-Free Muni (VTEB)" x={summary.muniTotal} />
        <MoneyCard label="Living Expense Ready" x={summary.livingExpenseReady} />
        <div className="summary-card">
          <div className="label">Weighted Yield Range</div>
          <div className="metric">
            <RangeFigures low={pct(summary.weightedAvgYield12m)} high={pct(summary.weightedAvgYield30day)} />
          </div>
          <div className="card-note">(12M - 30D SEC)</div>
        </div>
        <div className="summary-card">
          <div className="label">Annual Income Range</div>
          <div className="metric" title={`${inc12.full} - ${inc30.full}`}>
            <RangeFigures low={inc12.display} high={inc30.display} />
          </div>
          <div className="card-note">(12M - 30D SEC)</div>
        </div>
      </div>
      <div className="section-header cashlike-breakdown-header">
        <h4>Cash-Like Assets Breakdown</h4>
        <div className="add-asset-anchor">
          <button
            type="button"
            className="zarn-btn zarn-btn--primary"
            onClick={() => onPicker({ open: !picker.open, search: '', highlight: 0 })}
          >
            + Add Asset
          </button>
          {picker.open && <Picker {...props} summary={summary} />}
        </div>
      </div>
      <div className="framed-table">
        <table className="zarn-table cashlike-table">
          <thead>
            <tr>
              {['Symbol', 'Description', 'Taxable', 'Tax-Adv', 'Total', 'Yield 12M', 'Yield 30D', 'Annual Income'].map((c) => (
                <th key={c}>{c}</th>
              ))}
              <th className="cashlike-remove-col">
                <span className="visually-hidden">Remove</span>
              </th>
            </tr>
          </thead>
          <tbody data-focus-list="">
            {summary.symbols.map((e) => (
              <Fragment key={e.symbol}>
                <tr data-focus-row="">
                  <td>
                    {e.symbol}
                    {e.isKeywordMatch && <span className="cashlike-badge cashlike-badge--auto">Auto</span>}
                    {e.isUserIncluded && <span className="cashlike-badge cashlike-badge--included">Included</span>}
                  </td>
                  <td>{e.description}</td>
                  <td className="numeric">{tableDollars(e.taxable)}</td>
                  <td className="numeric">{tableDollars(e.taxAdvantaged)}</td>
                  <td className="numeric">
                    <strong>{tableDollars(e.total)}</strong>
                  </td>
                  <td className="numeric income-green">{pct(e.yield12m)}</td>
                  <td className="numeric income-green">{pct(e.yield30day)}</td>
                  <td className="numeric income-green">
                    <RangeFigures low={dollars(e.annualIncome12m)} high={dollars(e.annualIncome30day)} />
                  </td>
                  <td>
                    {e.isUserIncluded && (
                      <button
                        type="button"
                        className="cashlike-remove"
                        title="Remove from cash-like"
                        aria-label={`Remove ${e.symbol} from cash-like`}
                        onClick={(click) => {
                          const refocus = holdFocusPlace(click.currentTarget);
                          void remove(e.symbol).then(refocus);
                        }}
                      >
                        ×
                      </button>
                    )}
                  </td>
                </tr>
                {removeFailure?.symbol === e.symbol && (
                  <tr className="cashlike-remove-failure">
                    <td colSpan={9}>
                      <FailureNotice failure={removeFailure.failure} lead={`${e.symbol} not removed:`} />
                    </td>
                  </tr>
                )}
              </Fragment>
            ))}
            <tr className="cashlike-total">
              <td colSpan={2}>TOTAL</td>
              <td className="numeric">{tableDollars(summary.taxableTotal)}</td>
              <td className="numeric">{tableDollars(summary.taxAdvantagedTotal)}</td>
              <td className="numeric">{tableDollars(summary.totalCashLike)}</td>
              <td className="numeric">{pct(summary.weightedAvgYield12m)}</td>
              <td className="numeric">{pct(summary.weightedAvgYield30day)}</td>
              <td className="numeric income-green">
                <RangeFigures low={dollars(summary.totalAnnualIncome12m)} high={dollars(summary.totalAnnualIncome30day)} />
              </td>
              <td />
            </tr>
          </tbody>
        </table>
      </div>
    </section>
  );
}
