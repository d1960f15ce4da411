import { useCallback, useEffect, useMemo, useState } from 'react';
import { useLeadingSleeve } from './app/useLeadingSleeve';
import { useMessageBar } from './app/useMessageBar';
import { useOnboarding } from './app/useOnboarding';
import { usePortfolioData } from './app/usePortfolioData';
import { importStatusText, usePositionsImport } from './app/usePositionsImport';
import { useDataSource, useTextSize } from './app/usePreferences';
import { useReferenceLists } from './app/useReferenceLists';
import { useSleeveData } from './app/useSleeveData';
import { startSession, useSourceSession } from './app/sourceSession';
import { hasBridge } from './bridge';
import { AppHeader } from './components/AppHeader';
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
import { summarize, visibleHoldings, type HoldingsSort } from './portfolio';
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
import { useAccountLabelEdits, useSettingsActions, type SettingsReloads } from './settings/useSettingsActions';
import { useMarketDataEdit } from './yields/useMarketDataEdit';

export function App() {
  const [dataSource, setDataSource] = useDataSource();
  const session = useSourceSession(dataSource);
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

  const portfolio = usePortfolioData(session);
  const sleeves = useSleeveData(session, activeTab === 'structure');
  const lists = useReferenceLists(session);
  const onboarding = useOnboarding();
  const rotation = useLeadingSleeve(sleeves.sleeveList, sleeves.sleeveValueHistory);

  const { loadPortfolio, loadSnapshotDeltas, clearSnapshotDeltas } = portfolio;
  const { loadSleeves, clearSeries, resetSleeves } = sleeves;
  const { loadLists, resetLists } = lists;
  const { loadOnboardingState } = onboarding;

  const showActionDialog = useCallback((kind: ActionDialogKind) => setActionDialog(kind), []);
  const messageBar = useMessageBar();
  const { showMessage } = messageBar;
  const holdingsExport = useHoldingsExport(portfolio.holdings, holdingsSearch, showMessage);
  const setActiveTab = useCallback(
    (tab: TabId) => {
      setActiveTabValue(tab);
      setExpandedHolding(null);
      showMessage('');
    },
    [showMessage],
  );
  const toggleHolding = useCallback((symbol: string) => setExpandedHolding((open) => (open === symbol ? null : symbol)), []);
  const holdingDetails = useHoldingDetails(session, expandedHolding);
  const { clearCaches: clearHoldingCaches, resetForSource: resetHoldingDetails } = holdingDetails;

  useEffect(() => {
    void loadOnboardingState();
  }, [loadOnboardingState]);

  // A change of source (and the start, and a restore) clears what belongs to
  // one database and loads the new one; the tab and the preferences stay.
  const openDatabase = useCallback(() => {
    startSession(session, dataSource);
    setExpandedHolding(null);
    resetHoldingDetails();
    clearSnapshotDeltas();
    resetSleeves();
    resetLists();
    if (!hasBridge()) return;
    // The host answers in order: the history and the sleeve list first, so
    // the calls that wait for them go out before the holdings are drawn.
    void loadSnapshotDeltas();
    void loadSleeves();
    void loadPortfolio();
    loadLists();
  }, [dataSource, session, resetHoldingDetails, clearSnapshotDeltas, resetSleeves, resetLists, loadPortfolio, loadSnapshotDeltas, loadSleeves, loadLists]);
  useEffect(openDatabase, [openDatabase]);

  // After the source effect, so the Performance loads start on the new source.
  const performance = usePerformance({
    session,
    dataSource,
    shown: activeTab === 'performance',
    holdings: portfolio.holdings,
    cashLikeInclusions: lists.cashLikeInclusions,
    showActionDialog,
  });

  const { reloadPerformance } = performance;
  const afterImport = useCallback(async () => {
    await loadPortfolio();
    // Next, so that the empty-portfolio checklist goes as the holdings arrive.
    await loadOnboardingState();
    await loadSnapshotDeltas();
    await loadSleeves();
    await reloadPerformance();
    clearHoldingCaches();
    clearSeries();
    setDataSource('Portfolio');
  }, [loadPortfolio, loadSnapshotDeltas, loadSleeves, reloadPerformance, clearHoldingCaches, clearSeries, loadOnboardingState, setDataSource]);

  const positionsImport = usePositionsImport({ dataSource, showActionDialog, afterImport });
  // Declared after the source effect above, so their loads start in the new source's session.
  const decisions = useDecisions(session, dataSource, activeTab === 'decisions');
  const labels = useAccountLabels(session, dataSource);
  const labelEdits = useAccountLabelEdits(dataSource, labels.loadAccountAliases);
  const { loadAccountAliases } = labels;
  const settingsReloads = useMemo<SettingsReloads>(
    () => ({
      transactions: async () => {
        await loadPortfolio();
        await reloadPerformance();
        clearHoldingCaches();
        clearSeries();
        await loadAccountAliases();
      },
      yields: async () => {
        await loadPortfolio();
        await reloadPerformance();
      },
      restore: async () => {
        openDatabase();
        await Promise.all([loadAccountAliases(), reloadPerformance(), loadOnboardingState()]);
      },
      categories: loadPortfolio,
    }),
    [loadPortfolio, reloadPerformance, clearHoldingCaches, clearSeries, loadAccountAliases, openDatabase, loadOnboardingState],
  );
  const settingsActions = useSettingsActions({ dataSource, showActionDialog, reloads: settingsReloads });
  const editMarketData = useMarketDataEdit(session, loadPortfolio, showActionDialog);
  const cashLikeEdits = useCashLikeEdits(session, lists.setCashLikeInclusions, showActionDialog);

  const chooseSource = useCallback(
    (source: DataSource) => {
      setSwitcherOpen(false);
      setDataSource(source);
    },
    [setDataSource],
  );
  const closeSwitcher = useCallback(() => setSwitcherOpen(false), []);

  const structureContext = { dataSource, session, holdings: portfolio.holdings, showActionDialog, loadPortfolio, showMessage };
  const categories = useCategories({
    ...structureContext,
    explicitCategories: lists.categoryList,
    setExplicitCategories: lists.setCategoryList,
    cashLikeInclusions: lists.cashLikeInclusions,
  });
  const structure = useStructure({
    ...structureContext,
    sleeves,
    categoryDrops: categories.categoryActions,
    structureShown: activeTab === 'structure',
  });
  const breakdown = useMemo(() => categoryBreakdown(portfolio.holdings), [portfolio.holdings]);

  const appState = deriveAppState(onboarding.onboardingState);
  const needsFirstSteps = deriveNeedsFirstSteps(appState, dataSource);
  const summary = useMemo(() => summarize(portfolio.holdings), [portfolio.holdings]);
  const shownHoldings = useMemo(
    () => visibleHoldings(portfolio.holdings, holdingsSort, holdingsSearch, portfolio.snapshotDeltas),
    [portfolio.holdings, holdingsSort, holdingsSearch, portfolio.snapshotDeltas],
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
          holdings={portfolio.holdings}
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
      return <YieldsScreen holdings={portfolio.holdings} totalPortfolioValue={summary.totalValue} onEdit={editMarketData} />;
    }
    if (activeTab === 'cashLike' && !needsFirstSteps) {
      return (
        <CashLikeScreen
          holdings={portfolio.holdings}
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
      {activeTab === 'portfolio' && appState === 'HAS_DATA' && dataSource === 'Portfolio' && (
        <FirstStepsBanner steps={onboarding.onboardingSteps} onContinue={() => setActiveTab('structure')} />
      )}
      <main className="app-screen">
        {/* Names the screen for assistive technology; the sections under it are level 3. */}
        <h2 className="visually-hidden">{`${screenName(activeTab)} screen`}</h2>
        {activeTab === 'portfolio' && needsFirstSteps && (
          <FirstStepsChecklist
            steps={onboarding.onboardingSteps}
            importBusy={positionsImport.status.busy}
            importStatus={importStatusText(positionsImport.status)}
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
