import type { CSSProperties } from 'react';
import { symbolCount } from '../../categories/categoryText';
import type { BreakdownEntry, CapitalSplit, ValuedHolding } from '../../categories/groupings';
import { WindowedTableRows } from '../../components/WindowedRows';
import { formatDollars, formatPercent, sharesOf } from '../../format';
import { useRowWindow } from '../../windowing/useRowWindow';
import './categories.css';

// A holding row's height before it is measured, and the rows drawn beyond the view on each side.
const rowEstimate = 37;
const rowOverscan = 20;

/**
 * A table of holdings, drawn as far as it is in view; a pending-activity line
 * other than 0 closes it as a row of its own, not counted as a symbol.
 */
function HoldingsTable({ title, holdings, pending = 0 }: { title: string; holdings: readonly ValuedHolding[]; pending?: number }) {
  const win = useRowWindow<HTMLTableSectionElement>(holdings.length, rowEstimate, rowOverscan);
  return (
    <section className="portfolio-section">
      <h3>
        {title} ({symbolCount(holdings.length)})
      </h3>
      <table className="zarn-table">
        <thead>
          <tr>
            <th>Symbol</th>
            <th>Description</th>
            <th>Value</th>
          </tr>
        </thead>
        <tbody ref={win.listRef} onFocus={win.onFocus} onBlur={win.onBlur}>
          <WindowedTableRows
            win={win}
            columns={3}
            rowKey={(i) => holdings[i]?.symbol ?? i}
            row={(i, ref) => {
              const h = holdings[i] as ValuedHolding;
              return (
                <tr ref={ref}>
                  <td>{h.symbol}</td>
                  <td>{h.description}</td>
                  <td className="numeric">{formatDollars(h.value)}</td>
                </tr>
              );
            }}
          />
          {pending !== 0 && (
            <tr className="categories-pending-row">
              <td>Pending Activity</td>
              <td>Not yet settled</td>
              <td className="numeric">{formatDollars(pending)}</td>
            </tr>
          )}
        </tbody>
      </table>
    </section>
  );
}

/** In-market capital against ballast, and the value per category; computed, never sent. */
export function CategoriesScreen({ capital, breakdown }: { capital: CapitalSplit; breakdown: readonly BreakdownEntry[] }) {
  const total = capital.inMarketTotal + capital.ballastTotal;
  // Each set of cards rounded once, so that its shares add up to 100.0 %.
  const [inMarketShare = 0, ballastShare = 0] = sharesOf([capital.inMarketTotal, capital.ballastTotal], total);
  const breakdownShares = sharesOf(
    breakdown.map((b) => b.value),
    total,
  );
  const count = capital.inMarketHoldings.length + capital.ballastHoldings.length;
  const amounts = [total, capital.inMarketTotal, capital.ballastTotal, ...breakdown.map((b) => b.value)];
  // The grid's columns are made wide enough for its longest amount.
  const widest = Math.max(...amounts.map((v) => formatDollars(v).length));
  return (
    <>
      <section className="portfolio-section categories-screen">
        <h3>Categories</h3>
        <div className="summary-grid categories-grid" style={{ '--metric-chars': widest } as CSSProperties}>
          <div className="summary-card summary-card-total">
            <div className="label">Total</div>
            <div className="metric">{formatDollars(total)}</div>
            <div className="summary-card-note">{symbolCount(count)} in total</div>
          </div>
          <div className="summary-card summary-card-in-market">
            <div className="label">In Market</div>
            <div className="metric">{formatDollars(capital.inMarketTotal)}</div>
            <div className="summary-card-note">{formatPercent(inMarketShare)} of total</div>
          </div>
          <div className="summary-card summary-card-ballast">
            <div className="label">Ballast</div>
            <div className="metric">{formatDollars(capital.ballastTotal)}</div>
            <div className="summary-card-note">{formatPercent(ballastShare)} of total</div>
          </div>
          <h4 className="category-breakdown-heading">Category Breakdown</h4>
          {breakdown.map((b, i) => (
            <div key={`${b.kind}:${b.key}`} className={`summary-card category-breakdown-card category-breakdown-card--${b.kind}`}>
              <div className="label">{b.key}</div>
              <div className="metric">{formatDollars(b.value)}</div>
              <div className="summary-card-note category-count">
                {b.kind === 'pending' ? 'Not yet settled' : symbolCount(b.count)} · {formatPercent(breakdownShares[i] ?? 0)}
              </div>
            </div>
          ))}
        </div>
      </section>
      <HoldingsTable title="In Market Holdings" holdings={capital.inMarketHoldings} pending={capital.pending} />
      <HoldingsTable title="Ballast Holdings" holdings={capital.ballastHoldings} />
    </>
  );
}
