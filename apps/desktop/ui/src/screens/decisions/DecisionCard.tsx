import { useRef } from 'react';
import { FailureNotice } from '../../components/FailureNotice';
import { refocusWhenLost } from '../../components/focusPlace';
import type { AllocationDecision, DecisionLeg, Valuation } from '../../decisionRecords';
import { formatCount, formatSignedPercent } from '../../format';
import { AccountLabelChip } from './AccountLabelChip';
import { decisionTitle, deltaColour, heldCourse, idleDays, loadingFigure, money, signedMoney } from './ledger';
import { lineageAmounts, lineageTrade, showsName } from './proposals';

interface Props {
  decision: AllocationDecision;
  valuation: Valuation | undefined;
  aliases: Record<string, string>;
  lineageOpen: boolean;
  fetchingSymbols: Record<string, boolean>;
  onConfigureLabel: () => void;
  onToggleLineage: () => void;
  /** Resolves once the price is fetched and the card valued again, or the failure shown. */
  onFetchPrice: (symbol: string) => Promise<void>;
}

function LineageRows({ legs }: { legs: DecisionLeg[] }) {
  return (
    <>
      {legs.map((l) => (
        <div key={l.id} className="lineage-row">
          <span>{l.order_date}</span>
          <span>{l.symbol}</span>
          <span>{lineageTrade(l)}</span>
          <span>{lineageAmounts(l)}</span>
        </div>
      ))}
    </>
  );
}

export function DecisionCard({ decision: d, valuation: v, ...props }: Props) {
  const pct = v?.decision_delta_percent;
  const days = idleDays(d);
  const needed = v?.price_needed_symbols ?? [];
  const figure = (text: string) => (v === undefined ? loadingFigure : text);
  const card = useRef<HTMLDivElement>(null);
  return (
    // Focusable from the page only: it takes the focus once its fetch button is gone.
    <div ref={card} className="portfolio-section decision-card" tabIndex={-1}>
      <div className="decision-card__headline" style={{ color: deltaColour(v?.decision_delta) }}>
        <span className="decision-card__delta">{figure(signedMoney(v?.decision_delta))}</span>
        {pct != null && (
          <span className="decision-card__pct">
            {formatSignedPercent(pct)} vs held course
          </span>
        )}
      </div>
      <div>
        Actual {figure(money(v?.actual_value))} • Held Course {figure(money(heldCourse(v)))} <em>· Excludes dividends</em>
      </div>
      {needed.length > 0 && (
        <div className="decision-card__needed">
          <span style={{ color: '#9f7d7d' }}>Price needed for: {needed.join(', ')}</span>
          {needed.map((symbol) => (
            <button
              key={symbol}
              type="button"
              className="zarn-btn zarn-btn--sm"
              // Kept focusable while fetching: a disabled button would drop the focus to the page.
              aria-disabled={!!props.fetchingSymbols[symbol]}
              onClick={() => {
                if (props.fetchingSymbols[symbol]) return;
                // Once the price is in, the button is gone: its card keeps the focus, never another card.
                void props.onFetchPrice(symbol).then(() => refocusWhenLost(() => card.current));
              }}
            >
              {props.fetchingSymbols[symbol] ? `Fetching ${symbol}…` : `Fetch ${symbol} price`}
            </button>
          ))}
        </div>
      )}
      {v?.failure && <FailureNotice failure={v.failure} className="decision-card__failure" />}
      <div className="decision-card__body">
        <div className="decision-card__title">
          {decisionTitle(d)}
          <AccountLabelChip accountId={d.account_id} aliases={props.aliases} onConfigure={props.onConfigureLabel} />
        </div>
        <div>
          {d.idle_start} → {d.idle_end}
          {days !== null && ` • ${formatCount(days)} idle cash days`}
        </div>
        {showsName(d) && <div>{d.name}</div>}
        {d.notes && <div className="decision-card__notes">{d.notes}</div>}
        <button type="button" className="link-btn" aria-expanded={props.lineageOpen} onClick={props.onToggleLineage}>
          {props.lineageOpen ? 'Hide lineage' : 'View lineage'}
        </button>
        {props.lineageOpen && (
          <div className="decision-lineage">
            <h4>Sources</h4>
            <LineageRows legs={d.legs.filter((l) => l.role === 'source')} />
            <h4>Destinations</h4>
            <LineageRows legs={d.legs.filter((l) => l.role === 'destination')} />
          </div>
        )}
      </div>
    </div>
  );
}
