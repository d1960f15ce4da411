import type { PositionsImportStatus } from '../../app/usePositionsImport';
import { BusyButton } from '../../components/BusyButton';
import { OutcomeRegion } from '../../components/ImportOutcomeStatus';
import { positionsOutcome, transactionsOutcome } from '../../importOutcome';
import { lookupColumns, yieldsColumns } from './fileColumns';
import { yieldsSummaryLine } from './settings';
import { ActionButton, FileNeeds, ImportStatus, MessageStatus, OutcomeStatus, Section } from './SettingsParts';
import type { SettingsActions } from './useSettingsActions';

interface ImportProps {
  positionsImport: PositionsImportStatus;
  onImportPositions: () => void;
  onOpenTransactionGuide: () => void;
  actions: SettingsActions;
}

/** The broker's positions and transaction files and the yields file, each with its outcome. */
export function ImportDataSection({ positionsImport, onImportPositions, onOpenTransactionGuide, actions }: ImportProps) {
  const s = actions.statuses;
  return (
    <Section title="Import Data">
      <h4>Import Latest CSVs</h4>
      <p>Import CSV files from Fidelity to update your portfolio data and calculate gain/loss values.</p>
      <BusyButton className="zarn-btn zarn-btn--primary" busy={positionsImport.busy} onClick={onImportPositions}>
        {positionsImport.busy ? 'Importing...' : 'Select & Import CSVs'}
      </BusyButton>
      <OutcomeRegion>
        <OutcomeStatus
          outcome={positionsImport.summary ? positionsOutcome(positionsImport.summary) : null}
          status={positionsImport}
        />
      </OutcomeRegion>
      <div id="import-transactions" className="settings-block">
        <h4>
          Import Transaction History (Fidelity CSV){' '}
          <button type="button" className="link-btn" onClick={onOpenTransactionGuide}>
            How to export from Fidelity
          </button>
        </h4>
        <p>Used to compute flow-adjusted performance. Transactions refine gain attribution — snapshots are always authoritative.</p>
        <ActionButton
          status={s.transactions}
          idle="Select & Import Transaction CSVs"
          busy="Importing..."
          onClick={() => void actions.importTransactions()}
        />
        <OutcomeRegion>
          <OutcomeStatus
            outcome={s.transactions.result ? transactionsOutcome(s.transactions.result) : null}
            status={s.transactions}
          />
        </OutcomeRegion>
      </div>
      <div className="settings-block">
        <h4>Import Yields Data</h4>
        <p>Import yields CSV to populate dividend and interest income calculations for the Yields tab.</p>
        <FileNeeds columns={yieldsColumns} what="yields file" />
        <ActionButton
          status={s.yields}
          idle="Select & Import Yields CSV"
          busy="Importing yields..."
          onClick={() => void actions.importYields()}
        />
        <OutcomeRegion>
          <ImportStatus summary={s.yields.result ? yieldsSummaryLine(s.yields.result) : null} status={s.yields} />
        </OutcomeRegion>
      </div>
    </Section>
  );
}

/** The lookup file's categories and market data, added to every symbol it names. */
export function EnrichSection({ actions }: { actions: SettingsActions }) {
  const s = actions.statuses;
  return (
    <Section title="Enrich with Categories & Market Data">
      <p>Import categories, dividend yields, and PE ratios from the lookup CSV. This enhances all tabs with enriched data.</p>
      <p className="settings-tip">
        <strong>Tip:</strong> Run this after importing Fidelity CSVs to populate categories and market data.
      </p>
      <FileNeeds columns={lookupColumns} what="lookup file" />
      <ActionButton status={s.enrichment} idle="Enrich with Lookup CSV" busy="Enriching..." onClick={() => void actions.enrich()} />
      <OutcomeRegion>
        <MessageStatus status={s.enrichment} inRegion />
      </OutcomeRegion>
    </Section>
  );
}
