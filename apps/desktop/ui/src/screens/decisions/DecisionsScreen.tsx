import { ConfirmDecisionDialog } from './ConfirmDecisionDialog';
import { DecisionLedger } from './DecisionLedger';
import { DeleteDecisionDialog } from './DeleteDecisionDialog';
import { ProposalInbox, shownInboxTab } from './ProposalInbox';
import type { DecisionsState } from './useDecisions';
import './decisions.css';

interface Props {
  state: DecisionsState;
  aliases: Record<string, string>;
  onConfigureLabel: () => void;
  readOnly: boolean;
  onReadOnly: () => void;
  announce: (text: string) => void;
}

export function DecisionsScreen({ state, aliases, onConfigureLabel, readOnly, onReadOnly, announce }: Props) {
  const confirmed = state.decisions.filter((d) => d.status === 'confirmed');
  return (
    <section className="portfolio-section decisions-screen">
      <h3>Allocation Decisions</h3>
      <p className="decisions-lead">
        Capital transitions: where proceeds from a sale were redeployed, and how the choice has fared since.
      </p>
      <DecisionLedger
        confirmed={confirmed}
        valuations={state.valuations}
        sort={state.ledgerSort}
        aliases={aliases}
        priceRefreshBusy={state.priceRefreshBusy}
        refreshCount={state.refreshCount}
        demo={readOnly}
        loading={state.loading}
        priceNews={state.priceNews}
        onSort={state.sortBy}
        onRefresh={() => void state.refreshDecisionPrices()}
        onDelete={state.setDeleteTarget}
        onConfigureLabel={onConfigureLabel}
      />
      <ProposalInbox
        state={state}
        confirmed={confirmed}
        aliases={aliases}
        onConfigureLabel={onConfigureLabel}
        readOnly={readOnly}
        onReadOnly={onReadOnly}
        announce={announce}
      />
      {state.deleteTarget && (
        <DeleteDecisionDialog
          label={state.deleteTarget.label}
          busy={state.deleteBusy}
          error={state.deleteError}
          onCancel={() => state.setDeleteTarget(null)}
          onDelete={() =>
            void state.deleteDecision().then((label) => {
              if (label !== null) announce(`Deleted decision ${label}.`);
            })
          }
        />
      )}
      {state.confirmDraft && (
        <ConfirmDecisionDialog
          draft={state.confirmDraft}
          busy={state.confirmBusy}
          error={state.confirmError}
          onChange={state.setConfirmDraft}
          onClose={() => state.setConfirmDraft(null)}
          onSave={() => void state.saveConfirm()}
          focusAfter={shownInboxTab}
        />
      )}
    </section>
  );
}
