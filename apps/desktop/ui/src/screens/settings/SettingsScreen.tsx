import type { PositionsImportStatus } from '../../app/usePositionsImport';
import type { AccountIdSummary } from '../../decisionRecords';
import { capitalize, textSizes, type TextSize } from '../../textSize';
import { AccountLabels } from './AccountLabels';
import { BackupSection, ResetSection } from './DatabaseSections';
import { BenchmarkSection, SnapshotsSection } from './HistorySections';
import { EnrichSection, ImportDataSection } from './ImportSections';
import { Section } from './SettingsParts';
import type { AccountLabelEdits } from './useAccountLabelEdits';
import type { SettingsActions } from './useSettingsActions';
import './settings.css';

interface Props {
  positionsImport: PositionsImportStatus;
  onImportPositions: () => void;
  actions: SettingsActions;
  aliases: Record<string, string>;
  accountSummaries: readonly AccountIdSummary[];
  labelEdits: AccountLabelEdits;
  textSize: TextSize;
  textSizeStatus: string;
  onTextSize: (size: TextSize) => void;
  onOpenTransactionGuide: () => void;
}

export function SettingsScreen(props: Props) {
  const { actions } = props;
  return (
    <div className="settings-screen">
      <ImportDataSection
        positionsImport={props.positionsImport}
        onImportPositions={props.onImportPositions}
        onOpenTransactionGuide={props.onOpenTransactionGuide}
        actions={actions}
      />
      <Section title="Account Labels">
        <AccountLabels aliases={props.aliases} accountSummaries={props.accountSummaries} labelEdits={props.labelEdits} />
      </Section>
      <SnapshotsSection actions={actions} />
      <BenchmarkSection actions={actions} />
      <BackupSection actions={actions} />
      <ResetSection actions={actions} />
      <EnrichSection actions={actions} />
      <Section title="Appearance">
        <div className="text-size-row">
          <span className="text-size-label">Text Size</span>
          {textSizes.map((size) => (
            <button
              key={size}
              type="button"
              className={`text-size-btn${props.textSize === size ? ' active' : ''}`}
              aria-pressed={props.textSize === size}
              onClick={() => props.onTextSize(size)}
            >
              {capitalize(size)}
            </button>
          ))}
        </div>
        <p>Scales body text across the app. Some controls remain fixed for layout stability.</p>
        <div className={`text-size-status${props.textSizeStatus ? ' shown' : ''}`}>{props.textSizeStatus || '\u00a0'}</div>
      </Section>
      <Section title="About">
        <p>
          <strong>ZARN // Terminal</strong> - Swiss-precise portfolio management with neobrutalist clarity
        </p>
        <p>
          Built with a GTK and WebKitGTK desktop window shell, a C++ back end and the React library for fast, secure
          portfolio analysis and tracking.
        </p>
      </Section>
    </div>
  );
}
