import { DecisionsScreen } from '../../components/decisions/DecisionsScreen';
import { useDecisions } from '../../decisions/useDecisions';
import type { Session } from '../session';

/** The decisions' reads and writes, asked for while their screen is open. */
export function useDecisionsScreen(session: Session) {
  return useDecisions(session.dataSource, session.activeTab === 'decisions');
}

export type DecisionsState = ReturnType<typeof useDecisionsScreen>;

export function renderDecisions(decisions: DecisionsState, session: Session) {
  return (
    <DecisionsScreen
      state={decisions}
      aliases={session.labels.aliases}
      onConfigureLabel={() => session.setActiveTab('settings')}
      readOnly={session.dataSource === 'Demo'}
      onReadOnly={() => session.showActionDialog('demo_readonly')}
    />
  );
}
