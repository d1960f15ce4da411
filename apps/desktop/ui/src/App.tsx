import { QueryClientProvider, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useIdleAfterStart, useNewDayMakesAnswersStale } from './app/hostHooks';
import { useLeadingSleeve } from './app/useLeadingSleeve';
import { useDatabaseNotices } from './app/useDatabaseNotices';
import { useMessageBar } from './app/useMessageBar';
import { useOnboarding } from './app/useOnboarding';
import { usePortfolioData } from './app/usePortfolioData';
import { usePositionsImport } from './app/usePositionsImport';
import { useDataSource, useTextSize } from './app/usePreferences';
import { useReferenceLists } from './app/useReferenceLists';
import { useSleeveData } from './app/useSleeveData';
import { hasBridge } from './bridge';
import { forgetDatabase, newQueryClient } from './hostQueries';
import { AppHeader } from './components/AppHeader';
import { DatabaseNotices } from './components/DatabaseNotices';
import { DemoReadOnlyDialog } from './components/DemoReadOnlyDialog';
import { EmptyTabState } from './components/EmptyTabState';
import { FirstStepsBanner } from './components/FirstStepsBanner';
import { FirstStepsChecklist } from './components/FirstStepsChecklist';
import { PositionsExportGuide, TransactionExportGuide } from './components/ImportGuides';
import { PerformanceScreen, showTransactionsImport } from './components/performance/PerformanceScreen';
import { PortfolioScreen } from './components/portfolio/PortfolioScreen';
import { PortfolioSwitcher } from './components/PortfolioSwitcher';
import { SettingsScreen } from './components/SettingsScreen';
import { SetupCompleteToast } from './components/SetupCompleteToast';
import { TabBar } from './components/TabBar';
import { CategoriesScreen } from './components/categories/CategoriesScreen';
import { StructureScreen } from './components/structure/StructureScreen';
import { categoryBreakdown } from './categories/groupings';
import { useCategories } from './categories/useCategories';
import { useStructure } from './structure/useStructure';
import type { ActionDialogKind } from './errors';
import { appState as deriveAppState, needsFirstSteps as deriveNeedsFirstSteps } from './onboarding';
import { usePerformance } from './performance/usePerformance';
import { splitPendingLine, summarize, visibleHoldings, type HoldingsSort } from './portfolio';
import type { DataSource } from './records';
import { screenName, type TabId } from './tabs';
import { CashLikeScreen, type PickerState } from './components/cashlike/CashLikeScreen';
import { DecisionsScreen } from './components/decisions/DecisionsScreen';
import { HoldingDetail } from './components/holding/HoldingDetail';
import { YieldsScreen } from './components/yields/YieldsScreen';
import { useCashLikeEdits } from './cashlike/useCashLikeEdits';
import { useAccountLabels } from './decisions/useAccountLabels';
import { useDecisions } from './decisions/useDecisions';
import { useHoldingDetails } from './holding/useHoldingDetails';
import { useHoldingsExport } from './holding/useHoldingsExport';
import { useAccountLabelEdits, useSettingsActions } from './settings/useSettingsActions';
import { useMarketDataEdit } from './yields/useMarketDataEdit';

/** The page: its server state (`client`, made here unless given) and the shell. */
export function App({ client }: { client?: QueryClient }) {
  const [queryClient] = useState(() => client ?? newQueryClient());
  return (
    <QueryClientProvider client={queryClient}>
      <Shell />
    </QueryClientProvider>
  );
}

function Shell() {
  const [dataSource, setDataSource] = useDataSource();
  const client = useQueryClient();
  const { textSize, textSizeStatus, setTextSize } = useTextSize();
  const [activeTab, setActiveTabValue] = useState<TabId>('portfolio');
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [actionDialog, setActionDialog] = useState<ActionDialogKind | null>(null);
  const [positionsGuideOpen, setPositionsGuideOpen] = useState(false);
  const [transactionGuideOpen, setTransactionGuideOpen] = useState(false);
  const [holdingsSort, setHoldingsSort] = useState<HoldingsSort>('value');
  const [holdingsSearch, setHoldingsSearch] = useState('');
  const [expandedHolding, setExpandedHolding] = useState<string | null>(null);
  const [cashPicker, setCashPicker] = useState<PickerState>({ open: false, search: '', highlight: 0 });

  // The page opens on Portfolio and asks first for what it draws; the rest
  // once it is drawn and the page idle, or once another screen opens.
  const portfolio = usePortfolioData(dataSource, hasBridge());
  const idle = useIdleAfterStart();
  const pastFirstScreen = idle || activeTab !== 'portfolio';
  const databaseNotices = useDatabaseNotices(pastFirstScreen);
  const sleeves = useSleeveData(dataSource, idle || activeTab === 'structure');
  const lists = useReferenceLists(dataSource, pastFirstScreen);
  const onboarding = useOnboarding();
  // The broker's pending-activity line counts in every total, but is no holding.
  const listed = useMemo(() => splitPendingLine(portfolio.holdings), [portfolio.holdings]);
  const rotation = useLeadingSleeve(sleeves.sleeveList, sleeves.firstScreenValues);
  useNewDayMakesAnswersStale();

  const showActionDialog = useCallback((kind: ActionDialogKind) => setActionDialog(kind), []);
  const messageBar = useMessageBar();
  const { showMessage } = messageBar;
  const holdingsExport = useHoldingsExport(listed.holdings, holdingsSearch, showMessage);
  const setActiveTab = useCallback(
    (tab: TabId) => {
      setActiveTabValue(tab);
      setExpandedHolding(null);
      showMessage('');
    },
    [showMessage],
  );
  const toggleHolding = useCallback((symbol: string) => setExpandedHolding((open) => (open === symbol ? null : symbol)), []);
  const holdingDetails = useHoldingDetails(dataSource, expandedHolding);

  // A change of source (and the start) closes the open holding and forgets
  // the answers of the database left; the tab and the preferences stay.
  const sourceShown = useRef(dataSource);
  useEffect(() => {
    const left = sourceShown.current;
    sourceShown.current = dataSource;
    setExpandedHolding(null);
    if (left !== dataSource) forgetDatabase(client, left);
  }, [dataSource, client]);

  const performance = usePerformance({
    dataSource,
    shown: activeTab === 'performance',
    holdings: listed.holdings,
    cashLikeInclusions: lists.cashLikeInclusions,
    showActionDialog,
  });

  const afterImport = useCallback(() => setDataSource('Portfolio'), [setDataSource]);
  const positionsImport = usePositionsImport({ dataSource, showActionDialog, afterImport });
  const decisions = useDecisions(dataSource, activeTab === 'decisions');
  const labels = useAccountLabels(dataSource, pastFirstScreen);
  const labelEdits = useAccountLabelEdits(dataSource);
  const settingsActions = useSettingsActions({ dataSource, showActionDialog });
  const editMarketData = useMarketDataEdit(dataSource, showActionDialog);
  const cashLikeEdits = useCashLikeEdits(dataSource, showActionDialog);

  const chooseSource = useCallback(
    (source: DataSource) => {
      setSwitcherOpen(false);
      setDataSource(source);
    },
    [setDataSource],
  );
  const closeSwitcher = useCallback(() => setSwitcherOpen(false), []);

  const structureContext = { dataSource, holdings: listed.holdings, pending: listed.pending, showActionDialog, showMessage };
  const categories = useCategories({
    ...structureContext,
    explicitCategories: lists.categoryList,
    cashLikeInclusions: lists.cashLikeInclusions,
  });
  const structure = useStructure({ ...structureContext, sleeves, categoryDrops: categories.categoryActions });
  const breakdown = useMemo(() => categoryBreakdown(listed.holdings), [listed.holdings]);

  const appState = deriveAppState(onboarding.onboardingState);
  const needsFirstSteps = deriveNeedsFirstSteps(appState, dataSource);
  const summary = useMemo(() => summarize(listed.holdings, listed.pending), [listed]);
  const shownHoldings = useMemo(
    () => visibleHoldings(listed.holdings, holdingsSort, holdingsSearch, portfolio.snapshotDeltas),
    [listed.holdings, holdingsSort, holdingsSearch, portfolio.snapshotDeltas],
  );
  const portfolioScreenShown =
    dataSource === 'Demo' || portfolio.holdings.length > 0 || portfolio.portfolioStatus.includes('Loading');

  const screen = () => {
    if (activeTab === 'settings') {
      return (
        <SettingsScreen
          positionsImport={positionsImport.status}
          onImportPositions={positionsImport.importPositions}
          actions={settingsActions}
          aliases={labels.aliases}
          accountSummaries={labels.accountSummaries}
          labelEdits={labelEdits}
          textSize={textSize}
          textSizeStatus={textSizeStatus}
          onTextSize={setTextSize}
          onOpenTransactionGuide={() => setTransactionGuideOpen(true)}
        />
      );
    }
    if (activeTab === 'portfolio') {
      return (
        portfolioScreenShown && (
          <PortfolioScreen
            summary={summary}
            delta={portfolio.portfolioDelta}
            rotation={rotation}
            holdings={shownHoldings}
            pending={holdingsSearch === '' ? listed.pending : 0}
            deltas={portfolio.snapshotDeltas}
            sort={holdingsSort}
            search={holdingsSearch}
            expanded={expandedHolding}
            onSort={setHoldingsSort}
            onSearch={setHoldingsSearch}
            onToggle={toggleHolding}
            onOpenStructure={() => setActiveTab('structure')}
            renderDetail={(symbol) => <HoldingDetail symbol={symbol} details={holdingDetails} />}
            actionMessage={messageBar.message}
            onExport={holdingsExport.exportHoldingsCsv}
            onOpenDownloads={holdingsExport.openDownloads}
          />
        )
      );
    }
    if (activeTab === 'structure' && !needsFirstSteps) {
      return (
        <StructureScreen
          state={{ ...structure, ...categories }}
          sleeves={sleeves.sleeveList}
          series={sleeves}
          holdings={listed.holdings}
          explicitCategories={lists.categoryList}
          actionMessage={messageBar.message}
          onOpenDownloads={holdingsExport.openDownloads}
          showFinishSetup={appState === 'HAS_DATA'}
          onFinishSetup={() => void onboarding.finishSetup()}
          textSize={textSize}
        />
      );
    }
    if (activeTab === 'categories' && !needsFirstSteps) return <CategoriesScreen capital={categories.capital} breakdown={breakdown} />;
    if (activeTab === 'decisions' && !needsFirstSteps) {
      return (
        <DecisionsScreen
          state={decisions}
          aliases={labels.aliases}
          onConfigureLabel={() => setActiveTab('settings')}
          readOnly={dataSource === 'Demo'}
          onReadOnly={() => showActionDialog('demo_readonly')}
        />
      );
    }
    if (activeTab === 'yields' && !needsFirstSteps) {
      return <YieldsScreen holdings={listed.holdings} totalPortfolioValue={summary.totalValue} onEdit={editMarketData} />;
    }
    if (activeTab === 'cashLike' && !needsFirstSteps) {
      return (
        <CashLikeScreen
          holdings={listed.holdings}
          inclusions={lists.cashLikeInclusions}
          picker={cashPicker}
          onPicker={setCashPicker}
          onAdd={cashLikeEdits.addInclusion}
          onRemove={cashLikeEdits.removeInclusion}
        />
      );
    }
    if (activeTab === 'performance' && !needsFirstSteps) {
      return <PerformanceScreen perf={performance} onImportTransactions={() => showTransactionsImport(() => setActiveTab('settings'))} />;
    }
    return (
      needsFirstSteps && (
        <EmptyTabState tab={activeTab} onGoToPortfolio={() => setActiveTab('portfolio')} onViewDemo={() => chooseSource('Demo')} />
      )
    );
  };

  return (
    <div className="app-shell">
      <AppHeader onSettings={() => setActiveTab('settings')} />
      <TabBar
        activeTab={activeTab}
        onSelect={setActiveTab}
        switcher={
          <PortfolioSwitcher
            dataSource={dataSource}
            open={switcherOpen}
            onToggle={() => setSwitcherOpen((open) => !open)}
            onClose={closeSwitcher}
            onChoose={chooseSource}
          />
        }
      />
      <DatabaseNotices notices={databaseNotices} />
      {activeTab === 'portfolio' && appState === 'HAS_DATA' && dataSource === 'Portfolio' && (
        <FirstStepsBanner
          steps={onboarding.onboardingSteps}
          imported={positionsImport.status.summary}
          onContinue={() => setActiveTab('structure')}
        />
      )}
      <main className="app-screen">
        {/* Names the screen for assistive technology; the sections under it are level 3. */}
        <h2 className="visually-hidden">{`${screenName(activeTab)} screen`}</h2>
        {activeTab === 'portfolio' && needsFirstSteps && (
          <FirstStepsChecklist
            steps={onboarding.onboardingSteps}
            importBusy={positionsImport.status.busy}
            importStatus={positionsImport.status}
            onViewInstructions={() => setPositionsGuideOpen(true)}
            onMarkExportDone={() => void onboarding.markExportDone()}
            onUpload={positionsImport.importPositions}
            onStartSetup={() => setActiveTab('structure')}
            onViewDemo={() => chooseSource('Demo')}
          />
        )}
        {screen()}
      </main>
      {onboarding.setupToastVisible && (
        <SetupCompleteToast
          onViewSleeves={() => {
            setActiveTab('structure');
            onboarding.closeSetupToast();
          }}
          onViewCategories={() => {
            setActiveTab('categories');
            onboarding.closeSetupToast();
          }}
          onDismiss={onboarding.closeSetupToast}
        />
      )}
      {transactionGuideOpen && <TransactionExportGuide onClose={() => setTransactionGuideOpen(false)} />}
      {positionsGuideOpen && (
        <PositionsExportGuide
          onClose={() => setPositionsGuideOpen(false)}
          onViewDemo={() => {
            setPositionsGuideOpen(false);
            chooseSource('Demo');
          }}
          onHaveCsvs={() => {
            setPositionsGuideOpen(false);
            void onboarding.markExportDone();
          }}
        />
      )}
      {actionDialog === 'demo_readonly' && (
        <DemoReadOnlyDialog
          onClose={() => setActionDialog(null)}
          onSwitch={() => {
            setActionDialog(null);
            chooseSource('Portfolio');
          }}
        />
      )}
    </div>
  );
}
