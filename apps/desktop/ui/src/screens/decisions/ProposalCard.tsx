import type { AllocationProposal } from '../../decisionRecords';
import { AccountLabelChip } from './AccountLabelChip';
import { amountLine, confidenceBadge, proposalTitle, tradeLine } from './proposals';
import { formatCount } from '../../format';

interface Props {
  proposal: AllocationProposal;
  rowRef: (el: HTMLElement | null) => void;
  aliases: Record<string, string>;
  onConfigureLabel: () => void;
  onConfirm: () => void;
  onDismiss: (button: HTMLElement) => void;
}

export function ProposalCard({ proposal: p, rowRef, aliases, onConfigureLabel, onConfirm, onDismiss }: Props) {
  const badge = confidenceBadge(p);
  const amounts = amountLine(p);
  const sold = tradeLine(p, 'SELL');
  const bought = tradeLine(p, 'BUY');
  return (
    <div ref={rowRef} className="portfolio-section proposal-card" data-focus-row="">
      <div className="proposal-card__head">
        <div>
          <strong>{proposalTitle(p)}</strong>
          <span className="confidence-badge" style={{ color: badge.colour, borderColor: badge.colour }} title={badge.tooltip}>
            {badge.label}
          </span>
          <AccountLabelChip accountId={p.account_id} aliases={aliases} onConfigure={onConfigureLabel} />
        </div>
        <span className="proposal-card__dates">
          {p.idle_start} → {p.idle_end} • {formatCount(p.idle_days)} idle days
        </span>
      </div>
      <div className="proposal-card__amounts">
        <strong className="mono-figure">{amounts.proceeds}</strong>
        {amounts.redeployed !== undefined ? (
          <>
            {' sold · '}
            <strong className="mono-figure">{amounts.redeployed}</strong>
          </>
        ) : null}
        {amounts.rest}
      </div>
      {sold && <div className="proposal-card__trades">{sold}</div>}
      {bought && <div className="proposal-card__trades">{bought}</div>}
      <p className="proposal-card__rationale">{p.rationale}</p>
      <div className="proposal-card__actions">
        <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={onConfirm}>
          Confirm
        </button>
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={(e) => onDismiss(e.currentTarget)}>
          Dismiss
        </button>
      </div>
    </div>
  );
}
