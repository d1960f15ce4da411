import { Modal } from './Modal';
import './onboarding.css';

// Where the broker's positions pages live; named in the first step of the guide.
const brokerSite = 'fidelity.com';

export function TransactionExportGuide({ onClose }: { onClose: () => void }) {
  return (
    <Modal title="Export from Fidelity (CSV)" onClose={onClose}>
      <div className="guide-columns">
        <div>
          <h4>Required fields</h4>
          <ul>
            <li>Trade date</li>
            <li>Symbol</li>
            <li>BUY / SELL</li>
            <li>Quantity</li>
            <li>Price</li>
          </ul>
        </div>
        <div>
          <h4>Requirements</h4>
          <ul>
            <li>Cover the full period in Performance → "Changes since"</li>
            <li>Export each account separately</li>
          </ul>
        </div>
      </div>
      <p className="guide-path">
        Fidelity → Accounts &amp; Trade → Activity &amp; Orders → Set time period → Filter: Trades → Download CSV
      </p>
      <p className="guide-note">
        Uploads are idempotent — re-uploading the same file won't double-count. Dividends are not required for
        flow-adjusted gains.
      </p>
      <p className="guide-emphasis">The export must include trades between your selected snapshot dates.</p>
      <div className="modal-actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onClose}>
          Close
        </button>
      </div>
    </Modal>
  );
}

interface PositionsGuideProps {
  onClose: () => void;
  onViewDemo: () => void;
  onHaveCsvs: () => void;
}

export function PositionsExportGuide({ onClose, onViewDemo, onHaveCsvs }: PositionsGuideProps) {
  return (
    <Modal title="Export positions from Fidelity" onClose={onClose} className="fidelity-guide-modal">
      <p className="guide-lead">You'll export one "Positions" CSV per account.</p>
      <ol className="fidelity-guide-steps">
        <li>
          <strong>Log in to {brokerSite}</strong> and navigate to your Positions page for each account.
        </li>
        <li>
          <strong>Click "Download"</strong> (top-right of the Positions table) to export a CSV file.
        </li>
        <li>
          <strong>Save the CSV</strong> to a folder on your computer. Repeat for each account.
        </li>
      </ol>
      <p className="guide-hint">ZARN works best with positions (current holdings), not transactions.</p>
      <div className="modal-actions">
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onClose}>
          Close
        </button>
        <button type="button" className="zarn-btn zarn-btn--sm" onClick={onViewDemo}>
          View demo portfolio
        </button>
        <button type="button" className="zarn-btn zarn-btn--accent zarn-btn--sm" onClick={onHaveCsvs}>
          I have my CSVs
        </button>
      </div>
    </Modal>
  );
}
