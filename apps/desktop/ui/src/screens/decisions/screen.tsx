import type { Session } from '../session';
import { DecisionsScreen } from './DecisionsScreen';
import { useDecisions } from './useDecisions';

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
      announce={session.announcer.announce}
    />
  );
}
