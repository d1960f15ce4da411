import { useCallback, useMemo, useState } from 'react';
import { useLeadingSleeve } from '../../app/useLeadingSleeve';
import { FirstStepsChecklist } from '../../components/FirstStepsChecklist';
import { openDownloads, useHoldingsExport } from '../../holding/useHoldingsExport';
import { importHeardText } from '../../importOutcome';
import { visibleHoldings, type HoldingsSort } from '../../portfolio';
import type { Session } from '../session';
import { HoldingDetail } from './HoldingDetail';
import { PortfolioScreen } from './PortfolioScreen';
import { useHoldingDetails } from './useHoldingDetails';

/** Portfolio's reads and writes: the sorted and searched holdings, the open one's details, the export. */
export function usePortfolioScreen(session: Session) {
  const { dataSource, portfolio, listed, sleeves, expandedHolding, setExpandedHolding } = session;
  const [sort, setSort] = useState<HoldingsSort>('value');
  const [search, setSearch] = useState('');
  const rotation = useLeadingSleeve(sleeves.sleeveList, sleeves.firstScreenPerformance);
  const { aliases } = session.labels;
  const holdingsExport = useHoldingsExport(portfolio.holdings, search, aliases, session.messageBar.showMessage);
  const toggleHolding = useCallback(
    (symbol: string) => setExpandedHolding((open) => (open === symbol ? null : symbol)),
    [setExpandedHolding],
  );
  const holdingDetails = useHoldingDetails(dataSource, expandedHolding);
  const shownHoldings = useMemo(
    () => visibleHoldings(listed.holdings, sort, search, portfolio.snapshotDeltas, aliases),
    [listed.holdings, sort, search, portfolio.snapshotDeltas, aliases],
  );
  return { sort, setSort, search, setSearch, rotation, holdingsExport, toggleHolding, holdingDetails, shownHoldings };
}

export type PortfolioState = ReturnType<typeof usePortfolioScreen>;

/** The first steps while there is nothing to show, then (or while it loads) the holdings. */
export function renderPortfolio(state: PortfolioState, session: Session) {
  const { dataSource, portfolio, listed, onboarding, positionsImport, setActiveTab } = session;
  const { announce } = session.announcer;
  const shown = dataSource === 'Demo' || portfolio.holdings.length > 0 || portfolio.portfolioStatus.includes('Loading');
  return (
    <>
      {session.needsFirstSteps && (
        <FirstStepsChecklist
          steps={onboarding.onboardingSteps}
          importBusy={positionsImport.statusAt('firstSteps').busy}
          importStatus={positionsImport.statusAt('firstSteps')}
          onViewInstructions={() => session.setGuide('positions')}
          onMarkExportDone={async () => {
            if (await onboarding.markExportDone()) announce('Step 1 done: positions exported. Next, upload the CSVs.');
          }}
          onUpload={async () => {
            // The checklist gives way to the portfolio: its outcome is said here.
            const imported = await positionsImport.importPositions('firstSteps');
            if (imported) announce(importHeardText(imported));
          }}
          onStartSetup={() => setActiveTab('structure')}
          onViewDemo={() => session.chooseSource('Demo')}
        />
      )}
      {shown && (
        <PortfolioScreen
          summary={session.summary}
          delta={portfolio.portfolioDelta}
          rotation={state.rotation}
          holdings={state.shownHoldings}
          aliases={session.labels.aliases}
          pending={state.search === '' ? listed.pending : 0}
          deltas={portfolio.snapshotDeltas}
          sort={state.sort}
          search={state.search}
          expanded={session.expandedHolding}
          onSort={state.setSort}
          onSearch={state.setSearch}
          onToggle={state.toggleHolding}
          onOpenStructure={() => setActiveTab('structure')}
          renderDetail={(symbol) => <HoldingDetail symbol={symbol} details={state.holdingDetails} />}
          actionMessage={session.messageBar.message}
          onExport={state.holdingsExport.exportHoldingsCsv}
          onOpenDownloads={openDownloads}
        />
      )}
    </>
  );
}
