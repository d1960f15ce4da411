import type { Session } from '../session';
import { PerformanceScreen, showTransactionsImport } from './PerformanceScreen';
import { usePerformance } from './usePerformance';

/** Performance's reads and writes, asked for while its screen is open. */
export function usePerformanceScreen(session: Session) {
  return usePerformance({
    dataSource: session.dataSource,
    shown: session.activeTab === 'performance',
    holdings: session.listed.holdings,
    showActionDialog: session.showActionDialog,
  });
}

export type PerformanceState = ReturnType<typeof usePerformanceScreen>;

export function renderPerformance(perf: PerformanceState, session: Session) {
  return <PerformanceScreen perf={perf} onImportTransactions={() => showTransactionsImport(() => session.setActiveTab('settings'))} />;
}
