import { machineText } from '../../format';
import type { ModifiedDietzResult, PortfolioChanges, SnapshotSummary, SnapshotsSummary } from '../../records';
import { changeCards, comparisonChoices, cornerArrow, periodLine, rangeStartOption, shownComparison, signedUsd, type ChangeCard } from './figures';

export function CornerArrow({ value }: { value: number }) {
  const arrow = cornerArrow(value);
  return arrow && <span className={`metric-card__arrow ${arrow.className}`}>{arrow.text}</span>;
}

/** `reserved` keeps the tag's room in the line without showing it, so the line wraps alike either way. */
export function PreviewTag({ reserved = false }: { reserved?: boolean }) {
  return (
    <span className={reserved ? 'perf-preview-tag perf-preview-tag--reserved' : 'perf-preview-tag'} aria-hidden={reserved}>
      · Preview
    </span>
  );
}

interface CardProps {
  className: string;
  modifier: string;
  label: string;
  card: ChangeCard;
  ink: string;
  captionInk: string;
}

function Card({ className, modifier, label, card, ink, captionInk }: CardProps) {
  const preview = card.previewing;
  return (
    <div className={className}>
      {!preview && <CornerArrow value={card.change} />}
      <div className={`summary-card-label ${modifier}`}>
        {label}
        {preview && <PreviewTag />}
      </div>
      <div
        className="summary-card-value text-3xl perf-card-value"
        style={{ color: preview ? '#64748B' : ink, fontStyle: preview ? 'italic' : undefined }}
      >
        {signedUsd(card.change)}
      </div>
      <div className="text-xs perf-card-caption" style={{ color: preview ? '#94a3b8' : captionInk, fontStyle: preview ? 'italic' : undefined }}>
        {card.caption}
      </div>
    </div>
  );
}

interface Props {
  history: readonly SnapshotSummary[];
  summary: SnapshotsSummary | null;
  comparison: PortfolioChanges | null;
  rangeComparison: PortfolioChanges | null;
  chosen: number | null;
  dietz: ModifiedDietzResult | null;
  previewReturn: number | null;
  onChoose: (id: number | null) => void;
}

export function ChangeBlock({ history, summary, comparison, rangeComparison, chosen, dietz, previewReturn, onChoose }: Props) {
  const shown = shownComparison(chosen, comparison, rangeComparison);
  if (!shown || !summary) return null;
  const cards = changeCards(shown, dietz, previewReturn);
  return (
    <>
      <div className="perf-change-header">
        <div className="perf-row">
          <h3 className="text-base perf-heading perf-heading--flush">Changes Since Last Update</h3>
          {history.length > 1 && (
            <select
              className="perf-select"
              aria-label="Compare with"
              value={chosen === null ? '' : machineText(chosen)}
              onChange={(e) => onChoose(e.target.value === '' ? null : Number.parseInt(e.target.value, 10))}
            >
              <option value="">{rangeStartOption(rangeComparison)}</option>
              {comparisonChoices(history).map((s) => (
                <option key={s.snapshot_id} value={machineText(s.snapshot_id)}>
                  {s.snapshot_date}
                </option>
              ))}
            </select>
          )}
        </div>
        <p className="text-xs perf-period">{periodLine(chosen, history, rangeComparison, summary)}</p>
      </div>
      <div className="perf-grid-3">
        <Card
          className="performance-card-total"
          modifier="summary-card-label--total"
          label="Total Change"
          card={cards.total}
          ink="rgb(130, 90, 0)"
          captionInk="rgb(191, 144, 0)"
        />
        <Card
          className="performance-card-in-market"
          modifier="summary-card-label--in-market"
          label="In-Market Change"
          card={cards.inMarket}
          ink="rgb(0, 77, 64)"
          captionInk="rgb(0, 105, 92)"
        />
        <Card
          className="performance-card-ballast"
          modifier="summary-card-label--ballast"
          label="Ballast Change"
          card={cards.ballast}
          ink="rgb(27, 94, 32)"
          captionInk="rgb(56, 142, 60)"
        />
      </div>
    </>
  );
}
