import { SortHeader } from '../../components/SortHeader';
import { formatPercent, formatSignedPercent } from '../../format';
import { addedPositionsHeading, type HoldingComparison } from './compare';
import { localNumber, sortedGainers, usd } from './figures';
import { FramedTable } from './FramedTable';
import type { GainersSort } from './usePerformance';

interface GainersProps {
  lists: HoldingComparison;
  sort: GainersSort;
  onSort: (sort: GainersSort) => void;
}

function GainersSortHeader({ label, active, onClick }: { label: string; active: boolean; onClick: () => void }) {
  return (
    <SortHeader className={active ? 'perf-sort perf-sort--active' : 'perf-sort'} sort={active ? 'descending' : 'none'} onSort={onClick}>
      {label}
      {active && '↓'}
    </SortHeader>
  );
}

export function GainersAndLosers({ lists, sort, onSort }: GainersProps) {
  const { gainers, capitalDeclines, gainersMode } = lists;
  if (gainers.length === 0 && capitalDeclines.length === 0) return null;
  const adjusted = gainersMode === 'basis-adjusted';
  return (
    <>
      <div className="perf-lists-heading">
        <h3 className="text-base perf-heading perf-heading--list">TOP GAINERS &amp; LOSERS</h3>
      </div>
      <div className="perf-grid-2">
        {gainers.length > 0 && (
          <div>
            <h3 className="text-base perf-heading">
              Top 10 Gainers{' '}
              <span className={`text-2xs perf-badge ${adjusted ? 'perf-badge--adjusted' : 'perf-badge--snapshot'}`}>
                {adjusted ? 'Basis-adjusted' : 'Snapshot-based'}
              </span>
            </h3>
            <FramedTable
              head={
                <>
                  <th>Symbol</th>
                  <GainersSortHeader label="Change " active={sort === 'dollar'} onClick={() => onSort('dollar')} />
                  <GainersSortHeader label="% " active={sort === 'percent'} onClick={() => onSort('percent')} />
                </>
              }
            >
              {sortedGainers(gainers, sort).map((g) => (
                <tr key={g.symbol}>
                  <td>{g.symbol}</td>
                  <td className="numeric perf-gain">+{usd(g.dollarChange)}</td>
                  <td className="numeric perf-gain">{formatSignedPercent(g.percentChange, 1)}</td>
                </tr>
              ))}
            </FramedTable>
          </div>
        )}
        {capitalDeclines.length > 0 && (
          <div>
            <h3 className="text-base perf-heading">
              Top 10 Capital Declines
              {adjusted && <span className="text-2xs perf-badge perf-badge--declines">Basis-adjusted</span>}
            </h3>
            <FramedTable
              head={
                <>
                  <th>Symbol</th>
                  <th>Change</th>
                  <th>%</th>
                </>
              }
            >
              {capitalDeclines.map((d) => (
                <tr key={d.symbol}>
                  <td>{d.symbol}</td>
                  <td className="numeric perf-loss">{usd(d.dollarImpact)}</td>
                  <td className="numeric perf-loss">{formatPercent(d.percentChange)}</td>
                </tr>
              ))}
            </FramedTable>
          </div>
        )}
      </div>
    </>
  );
}

export function ChangedPositions({ lists }: { lists: HoldingComparison }) {
  const { addedPositions, reducedPositions } = lists;
  if (addedPositions.length === 0 && reducedPositions.length === 0) return null;
  return (
    <>
      <h3 className="text-base perf-heading perf-heading--block">Changed Positions This Period</h3>
      <div className="perf-grid-2">
        {addedPositions.length > 0 && (
          <div>
            <h3 className="text-base perf-heading">{addedPositionsHeading(addedPositions)}</h3>
            <FramedTable
              head={
                <>
                  <th>Symbol</th>
                  <th>Value</th>
                </>
              }
            >
              {addedPositions.slice(0, 10).map((p) => (
                <tr key={p.symbol}>
                  <td>
                    {p.symbol}
                    {p.isNew && addedPositions.some((a) => !a.isNew) && <span className="perf-new-tag"> · new</span>}
                  </td>
                  <td className="numeric perf-added">{usd(p.value)}</td>
                </tr>
              ))}
            </FramedTable>
          </div>
        )}
        <div>
          <h3 className="text-base perf-heading">Decreased Positions</h3>
          <FramedTable
            head={
              <>
                <th>Symbol</th>
                <th>Value Sold</th>
              </>
            }
          >
            {reducedPositions.length === 0 ? (
              <tr>
                <td colSpan={2} className="perf-none">
                  None this period
                </td>
              </tr>
            ) : (
              reducedPositions.slice(0, 10).map((p) => (
                <tr key={p.symbol}>
                  <td>{p.symbol}</td>
                  <td className="numeric perf-loss">{usd(p.previousValue)}</td>
                </tr>
              ))
            )}
          </FramedTable>
        </div>
      </div>
    </>
  );
}

export function SplitCandidates({ lists }: { lists: HoldingComparison }) {
  if (lists.splitCandidates.length === 0) return null;
  return (
    <>
      <h3 className="text-base perf-heading perf-heading--block">Potential Split Detected</h3>
      <FramedTable
        head={
          <>
            <th>Date Split Detected</th>
            <th>Symbol</th>
            <th>Previous Qty</th>
            <th>Current Qty</th>
            <th>Current Price</th>
            <th>Current Value</th>
          </>
        }
      >
        {lists.splitCandidates.map((s) => (
          <tr key={s.symbol}>
            <td>{s.snapshotDate}</td>
            <td>{s.symbol}</td>
            <td className="numeric">{localNumber(s.oldQuantity)}</td>
            <td className="numeric">{localNumber(s.newQuantity)}</td>
            <td className="numeric">${localNumber(s.currentPrice)}</td>
            <td className="numeric">${localNumber(s.currentValue)}</td>
          </tr>
        ))}
      </FramedTable>
    </>
  );
}
