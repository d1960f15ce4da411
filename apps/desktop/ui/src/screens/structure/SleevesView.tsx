import { Fragment, useState } from 'react';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { formatCount, formatDollars, formatDollarsCents, formatPercent } from '../../format';
import type { PortfolioSymbolRow, SleevePerformancePoint, SleeveSummary } from '../../records';
import { CapitalDropZone } from './CapitalDropZone';
import { allTimeGainCell, rangeReturnCell } from './cells';
import { allTimeGain, categoryTag, sleeveHoldings, sleeveShares, unsleevedHint, unsleevedTotal } from './groupings';
import type { StructureScreenState } from './screenState';
import { Gain } from './SleeveCells';
import type { SleeveSeriesMaps } from './SleeveChart';
import { SleeveGroup } from './SleeveGroup';
import {
  combinedRangeReturn,
  firstHistoryDate,
  sleeveRangeLabel,
  sleeveRangeOptions,
  sleeveRangeReturn,
  type SleeveRange,
} from './sleeveRange';
import { symbolChips } from './SymbolChip';

// The columns' widths are in the screen's style sheet; the sleeve's own column takes the rest.
const sleeveColumns = ['toggle', 'sleeve', 'value', 'gain', 'share', 'count', 'return', 'delete'] as const;

interface Props {
  state: StructureScreenState;
  sleeves: SleeveSummary[];
  holdings: readonly PortfolioSymbolRow[];
  series: SleeveSeriesMaps;
  keyLabel: string;
}

export function SleevesView({ state, sleeves, holdings, series, keyLabel }: Props) {
  const now = new Date();
  const range: SleeveRange = state.sleeveRange;
  const histories = sleeves.map((s) => series.sleevePerformanceHistory[s.sleeveId] as SleevePerformancePoint[] | undefined);
  const returns = histories.map((h) => sleeveRangeReturn(h, range, now));
  const firstDate = firstHistoryDate(histories);
  const sleeved = sleeves.flatMap((s) => sleeveHoldings(holdings, s));
  const unsleevedValue = unsleevedTotal(state.unsleeved);
  const pending = state.capital.pending;
  const shares = sleeveShares(
    sleeves.map((s) => s.totalValue ?? 0),
    unsleevedValue,
    pending,
  );
  const total = allTimeGain(sleeved);
  const [deleting, setDeleting] = useState<SleeveSummary | null>(null);
  const chip = symbolChips(state);


  if (sleeves.length === 0 && !state.createSleeveOpen) {
    return (
      <>
        <div className="sleeves-empty">
          <p className="sleeves-empty__title">No sleeves yet</p>
          <p>
            Sleeves describe what your capital is <em>for</em> — the purpose behind your allocations.
          </p>
          <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={() => state.setCreateSleeveOpen(true)}>
            + Create Your First Sleeve
          </button>
        </div>
        {state.unsleeved.length > 0 && <p className="structure-hint">{unsleevedHint(state.unsleeved.length, keyLabel)}</p>}
      </>
    );
  }

  return (
    <>
      <table className="zarn-table sleeves" data-focus-list="">
        <colgroup>
          {sleeveColumns.map((c) => (
            <col key={c} className={`sleeves-col-${c}`} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th>
              <span className="visually-hidden">Expand</span>
            </th>
            <th>SLEEVE</th>
            <th>VALUE</th>
            <th title="All-time unrealized gain vs. purchase cost basis">ALL-TIME GAIN/LOSS</th>
            <th>% OF PORTFOLIO</th>
            <th>SYMBOLS</th>
            <th title="Gain accrued during the selected window (basis-adjusted: change in unrealized gain ÷ cost basis)">
              COST-BASIS RETURN
              <select
                className="sleeve-range-select"
                aria-label="Cost-basis return range"
                value={range}
                onClick={(e) => e.stopPropagation()}
                onChange={(e) => state.setSleeveRange(e.target.value as SleeveRange)}
              >
                {sleeveRangeOptions.map((o) => (
                  <option key={o.value} value={o.value}>
                    {sleeveRangeLabel(o, firstDate)}
                  </option>
                ))}
              </select>
            </th>
            <th>
              <span className="visually-hidden">Delete</span>
            </th>
          </tr>
        </thead>
        {sleeves.map((sleeve, index) => (
          <SleeveGroup
            key={sleeve.sleeveId}
            state={state}
            sleeve={sleeve}
            index={index}
            holdings={holdings}
            series={series}
            share={shares.sleeves[index] ?? 0}
            rangeReturn={rangeReturnCell(returns[index] ?? null)}
            chip={chip}
            onDelete={setDeleting}
          />
        ))}
        <tfoot>
          <tr className="sleeves-total">
            <td />
            <td>Total Sleeved</td>
            <td className="numeric">{formatDollarsCents(state.sleevedTotal)}</td>
            <td className="numeric">
              <Gain cell={allTimeGainCell(total.gain, total.percent)} />
            </td>
            <td className="numeric">{formatPercent(shares.sleeved)}</td>
            <td className="numeric">{formatCount(sleeved.length)}</td>
            <td className="numeric">
              <Gain cell={rangeReturnCell(combinedRangeReturn(returns))} />
            </td>
            <td />
          </tr>
        </tfoot>
      </table>
      <button type="button" className="zarn-btn zarn-btn--primary zarn-btn--sm new-sleeve-btn" onClick={() => state.setCreateSleeveOpen(true)}>
        + New sleeve
      </button>
      {sleeves.length > 0 && (
        <CapitalDropZone
          title="Unsleeved Capital"
          portfolioTotal={state.portfolioTotal}
          items={state.unsleeved}
          totalValue={unsleevedValue}
          percent={shares.unsleeved}
          emptyCopy="All symbols are sleeved."
          target={{ kind: 'unsleeve' }}
          renderChip={(item) => (
            <Fragment key={item.symbol}>
              {chip(item.symbol, {
                children: (
                  <>
                    <span className="chip-value">{formatDollars(item.value)}</span>
                    {item.category && <span className="chip-tag">{categoryTag(item.category)}</span>}
                  </>
                ),
              })}
            </Fragment>
          )}
        />
      )}
      {pending !== 0 && (
        <p className="structure-pending-line">
          Pending activity {formatDollarsCents(pending)} ({formatPercent(shares.pending)} of the portfolio): not yet settled, counted
          in the account total and its shares, in no sleeve.
        </p>
      )}
      {state.unsleeved.length > 0 && <p className="structure-hint">{unsleevedHint(state.unsleeved.length, keyLabel)}</p>}
      {deleting && (
        <ConfirmDialog
          title="Delete sleeve?"
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            // Closed once the sleeve is gone, so that the focus finds the next sleeve's row.
            void state.sleeveActions.deleteSleeve(deleting.sleeveId).then(() => setDeleting(null));
          }}
        >
          <p>
            <strong>{deleting.name}</strong> is deleted; its holdings stay in the portfolio as unsleeved capital.
          </p>
        </ConfirmDialog>
      )}
    </>
  );
}
