import { useMemo } from 'react';
import { BusyButton } from '../../components/BusyButton';
import { FailureNotice } from '../../components/FailureNotice';
import { holdFocusPlace } from '../../components/focusPlace';
import { WindowedCards } from '../../components/WindowedRows';
import type { AllocationDecision } from '../../decisionRecords';
import { useRowWindow } from '../../windowing/useRowWindow';
import { DecisionCard } from './DecisionCard';
import { priceFetchedText } from './ledger';
import { ProposalCard } from './ProposalCard';
import { byIdleStartNewestFirst, dismissalDates, dismissalTitle, proposalsNewestFirst } from './proposals';
import type { DecisionsState } from './useDecisions';
import type { InboxTab } from './useProposalInbox';
import { formatCount, machineText } from '../../format';

// A card's height before it is measured, and the cards drawn beyond the view on each side.
const cardEstimate = 205;
const cardOverscan = 3;

interface Props {
  state: DecisionsState;
  confirmed: AllocationDecision[];
  aliases: Record<string, string>;
  onConfigureLabel: () => void;
  /** The demo is shown: what would write is refused before it asks anything. */
  readOnly: boolean;
  onReadOnly: () => void;
  /** Says an outcome whose control is gone. */
  announce: (text: string) => void;
}

function Count({ n }: { n: number }) {
  return n > 0 ? <span className="inbox-count">({formatCount(n)})</span> : null;
}

type CardsProps = Pick<Props, 'state' | 'aliases' | 'onConfigureLabel'>;

/** Each card acts on its proposal's position in the loaded list, whatever its place on screen. */
function ProposalCards({ state, aliases, onConfigureLabel }: CardsProps) {
  const ordered = useMemo(() => proposalsNewestFirst(state.proposals), [state.proposals]);
  const win = useRowWindow<HTMLDivElement>(ordered.length, cardEstimate, cardOverscan);
  const at = (i: number) => ordered[i] as (typeof ordered)[number];
  return (
    <WindowedCards
      win={win}
      rowKey={(i) => {
        const { p, index } = at(i);
        return `${p.account_id}-${machineText(p.legs[0]?.transaction_id ?? index)}-${machineText(index)}`;
      }}
      row={(i, ref) => {
        const { p, index } = at(i);
        return (
          <ProposalCard
            rowRef={ref}
            proposal={p}
            aliases={aliases}
            onConfigureLabel={onConfigureLabel}
            onConfirm={() => state.openConfirm(index)}
            onDismiss={(button) => {
              const refocus = holdFocusPlace(button);
              void state.dismiss(p).then(refocus);
            }}
          />
        );
      }}
    />
  );
}

// After the whole list went: the line that says the inbox is empty.
const inboxStatus = () => document.querySelector<HTMLElement>('.proposal-inbox [data-inbox-status]');

/** The sub-tab shown: a confirmation moves on to the confirmed decisions, whose count it tells. */
export const shownInboxTab = () => document.querySelector<HTMLElement>('.proposal-inbox .inbox-tabs .tab.active');

export function ProposalInbox({ state, confirmed, aliases, onConfigureLabel, readOnly, onReadOnly, announce }: Props) {
  const dismissed = state.decisions.filter((d) => d.status === 'dismissed');
  const tabs: { id: InboxTab; label: string; n: number }[] = [
    { id: 'proposed', label: 'Proposed', n: state.proposals.length },
    { id: 'decisions', label: 'Decisions', n: confirmed.length },
    { id: 'dismissed', label: 'Dismissed', n: dismissed.length },
  ];
  return (
    <div className="proposal-inbox">
      <div className="proposal-inbox__header">
        <div>
          <h3>Import Decisions from Transactions</h3>
          <p>Detect, confirm, and review capital transitions inferred from your transactions.</p>
        </div>
        <BusyButton className="zarn-btn zarn-btn--sm" busy={state.loading} onClick={() => void state.loadDecisions(true)}>
          {state.loading ? 'Scanning…' : 'Scan transactions'}
        </BusyButton>
      </div>
      <div className="tabs inbox-tabs">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            className={`tab${state.inboxTab === t.id ? ' active' : ''}`}
            onClick={() => state.setInboxTab(t.id)}
          >
            {t.label}
            <Count n={t.n} />
          </button>
        ))}
      </div>
      {state.error !== null && <FailureNotice failure={state.error} className="empty-state decision-error" />}
      {state.inboxTab === 'proposed' &&
        (state.proposals.length === 0 ? (
          <div className="empty-state" data-inbox-status="" tabIndex={-1}>
            No proposals yet. Click <strong>Scan transactions</strong> to detect capital transitions in the last 365 days.
          </div>
        ) : (
          <>
            <div className="dismiss-all-note">
              <span>
                Don&apos;t want to confirm each historical proposal one-by-one? <strong>Dismiss all</strong> sends every
                proposal below into the <strong>Dismissed</strong> sub-tab. They stay out of future scans, and you can
                restore any of them later from there.
              </span>
              <BusyButton
                className="zarn-btn zarn-btn--sm"
                busy={state.loading}
                onClick={(button) => {
                  if (readOnly) {
                    onReadOnly();
                    return;
                  }
                  const refocus = holdFocusPlace(button, inboxStatus);
                  void state.dismissAll().then(refocus);
                }}
              >
                Dismiss all
              </BusyButton>
            </div>
            <ProposalCards state={state} aliases={aliases} onConfigureLabel={onConfigureLabel} />
          </>
        ))}
      {state.inboxTab === 'decisions' &&
        (confirmed.length === 0 ? (
          <div className="empty-state">No confirmed decisions yet.</div>
        ) : (
          confirmed.map((d) => (
            <DecisionCard
              key={d.id}
              decision={d}
              valuation={state.valuations[d.id]}
              aliases={aliases}
              lineageOpen={!!state.lineageOpen[d.id]}
              fetchingSymbols={state.fetchingSymbols}
              onConfigureLabel={onConfigureLabel}
              onToggleLineage={() => state.toggleLineage(d.id)}
              onFetchPrice={async (symbol) => {
                const valued = await state.fetchPrice(d.id, symbol);
                if (valued) announce(priceFetchedText(symbol, valued));
              }}
            />
          ))
        ))}
      {state.inboxTab === 'dismissed' &&
        (dismissed.length === 0 ? (
          <div className="empty-state" data-inbox-status="" tabIndex={-1}>
            No dismissed proposals.
          </div>
        ) : (
          <>
            <p className="dismissed-note">
              Dismissed proposals stay out of the Proposed inbox even after rescan. They are kept here for audit and for
              future &quot;I changed my mind&quot; recovery.
            </p>
            <div data-focus-list="">
              {byIdleStartNewestFirst(dismissed).map((d) => (
                <div key={d.id} className="dismissed-row" data-focus-row="">
                  <strong>{dismissalTitle(d)}</strong>
                  <span className="dismissed-row__dates">{dismissalDates(d)}</span>
                  <button
                    type="button"
                    className="zarn-btn zarn-btn--sm"
                    title="Delete the dismissal — this proposal will surface again on the next Scan transactions"
                    onClick={(e) => {
                      const refocus = holdFocusPlace(e.currentTarget, inboxStatus);
                      void state.restore(d.id).then(refocus);
                    }}
                  >
                    Restore
                  </button>
                </div>
              ))}
            </div>
          </>
        ))}
    </div>
  );
}
