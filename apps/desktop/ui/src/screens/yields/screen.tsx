import type { Session } from '../session';
import { useMarketDataEdit } from './useMarketDataEdit';
import { YieldsScreen } from './YieldsScreen';

/** The yields' one write: a holding's market data edited. */
export function useYieldsScreen(session: Session) {
  return { editMarketData: useMarketDataEdit(session.dataSource, session.showActionDialog, session.announcer.announce) };
}

export type YieldsState = ReturnType<typeof useYieldsScreen>;

export function renderYields({ editMarketData }: YieldsState, session: Session) {
  return <YieldsScreen holdings={session.listed.holdings} pending={session.listed.pending} totalPortfolioValue={session.summary.totalValue} onEdit={editMarketData} />;
}
