import { importStatusText, type PositionsImportStatus } from '../app/usePositionsImport';

function statusColour(status: PositionsImportStatus): string {
  if (status.summary) return '#22863a';
  return status.message.includes('failed') ? '#c53030' : '#2d3748';
}

interface Props {
  positionsImport: PositionsImportStatus;
  onImportPositions: () => void;
}

export function SettingsScreen({ positionsImport, onImportPositions }: Props) {
  const statusText = importStatusText(positionsImport);
  return (
    <section className="portfolio-section">
      <h3>Import Data</h3>
      <div className="settings-body">
        <h4>Import Latest CSVs</h4>
        <p>Import CSV files from Fidelity to update your portfolio data and calculate gain/loss values.</p>
        <button type="button" className="zarn-btn zarn-btn--primary" disabled={positionsImport.busy} onClick={onImportPositions}>
          {positionsImport.busy ? 'Importing...' : 'Select & Import CSVs'}
        </button>
        {statusText !== '' && (
          <div className="action-status" style={{ color: statusColour(positionsImport) }}>
            {statusText}
          </div>
        )}
      </div>
    </section>
  );
}
