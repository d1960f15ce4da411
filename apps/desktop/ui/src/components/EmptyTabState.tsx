import { emptyTabHeading, type TabId } from '../tabs';

interface Props {
  tab: TabId;
  onGoToPortfolio: () => void;
  onViewDemo: () => void;
}

export function EmptyTabState({ tab, onGoToPortfolio, onViewDemo }: Props) {
  return (
    <div className="empty-tab-state">
      <h2>{emptyTabHeading(tab)}</h2>
      <p>Upload your Fidelity CSVs on the Portfolio tab to get started.</p>
      <div className="empty-tab-actions">
        <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={onGoToPortfolio}>
          Go to Portfolio
        </button>
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onViewDemo}>
          View Demo
        </button>
      </div>
    </div>
  );
}
