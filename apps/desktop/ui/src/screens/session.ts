import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useIdleAfterStart, useNewDayMakesAnswersStale } from '../app/hostHooks';
import { useAccountLabels } from '../app/useAccountLabels';
import { useAnnouncer } from '../app/useAnnouncer';
import { useMessageBar } from '../app/useMessageBar';
import { useOnboarding } from '../app/useOnboarding';
import { usePortfolioData } from '../app/usePortfolioData';
import { usePositionsImport } from '../app/usePositionsImport';
import { useDataSource, useTextSize } from '../app/usePreferences';
import { useReferenceLists } from '../app/useReferenceLists';
import { useSleeveData } from '../app/useSleeveData';
import { hasBridge } from '../bridge';
import type { ActionDialogKind } from '../errors';
import { forgetDatabase } from '../hostQueries';
import { appState as deriveAppState, needsFirstSteps as deriveNeedsFirstSteps } from '../onboarding';
import { splitPendingLine, summarize } from '../portfolio';
import type { DataSource } from '../records';
import type { TabId } from '../tabs';

/** The export guides, opened from a screen and drawn over the whole page. */
export type Guide = 'positions' | 'transactions';

/**
 * What the page holds across its screens: the data source and the open
 * screen, the reads more than one screen draws, and the dialogs over them.
 */
export function useSession() {
  const [dataSource, setDataSource] = useDataSource();
  const client = useQueryClient();
  const text = useTextSize();
  const [activeTab, setActiveTabValue] = useState<TabId>('portfolio');
  const [actionDialog, setActionDialog] = useState<ActionDialogKind | null>(null);
  const [guide, setGuide] = useState<Guide | null>(null);
  const [switcherOpen, setSwitcherOpen] = useState(false);
  // The holding open on Portfolio: closed by a change of screen or of source.
  const [expandedHolding, setExpandedHolding] = useState<string | null>(null);

  // The page opens on Portfolio and asks first for what it draws; the rest
  // once it is drawn and the page idle, or once another screen opens.
  const portfolio = usePortfolioData(dataSource, hasBridge());
  const idle = useIdleAfterStart();
  const pastFirstScreen = idle || activeTab !== 'portfolio';
  const sleeves = useSleeveData(dataSource, idle || activeTab === 'structure');
  const lists = useReferenceLists(dataSource, pastFirstScreen);
  const onboarding = useOnboarding();
  // The broker's pending-activity line counts in every total, but is no holding.
  const listed = useMemo(() => splitPendingLine(portfolio.holdings), [portfolio.holdings]);
  useNewDayMakesAnswersStale();

  const showActionDialog = useCallback((kind: ActionDialogKind) => setActionDialog(kind), []);
  const messageBar = useMessageBar();
  const announcer = useAnnouncer();
  const { showMessage } = messageBar;
  const setActiveTab = useCallback(
    (tab: TabId) => {
      setActiveTabValue(tab);
      setExpandedHolding(null);
      showMessage('');
    },
    [showMessage],
  );

  // A change of source (and the start) closes the open holding and forgets
  // the answers of the database left; the tab and the preferences stay.
  const sourceShown = useRef(dataSource);
  useEffect(() => {
    const left = sourceShown.current;
    sourceShown.current = dataSource;
    setExpandedHolding(null);
    if (left !== dataSource) forgetDatabase(client, left);
  }, [dataSource, client]);

  const chooseSource = useCallback(
    (source: DataSource) => {
      setSwitcherOpen(false);
      setDataSource(source);
    },
    [setDataSource],
  );

  const afterImport = useCallback(() => setDataSource('Portfolio'), [setDataSource]);
  const positionsImport = usePositionsImport({ dataSource, showActionDialog, afterImport });
  const labels = useAccountLabels(dataSource, pastFirstScreen);

  const appState = deriveAppState(onboarding.onboardingState);
  const needsFirstSteps = deriveNeedsFirstSteps(appState, dataSource);
  const summary = useMemo(() => summarize(listed.holdings, listed.pending), [listed]);

  return {
    dataSource,
    chooseSource,
    switcherOpen,
    setSwitcherOpen,
    text,
    activeTab,
    setActiveTab,
    actionDialog,
    setActionDialog,
    showActionDialog,
    guide,
    setGuide,
    expandedHolding,
    setExpandedHolding,
    portfolio,
    sleeves,
    lists,
    onboarding,
    listed,
    summary,
    messageBar,
    announcer,
    positionsImport,
    labels,
    pastFirstScreen,
    appState,
    needsFirstSteps,
  };
}

export type Session = ReturnType<typeof useSession>;

/** What the categories' and the sleeves' writes work on: the listed holdings and how to answer. */
export function holdingsContext({ dataSource, listed, showActionDialog, messageBar, announcer }: Session) {
  return {
    dataSource,
    holdings: listed.holdings,
    pending: listed.pending,
    showActionDialog,
    showMessage: messageBar.showMessage,
    showFailure: messageBar.showFailure,
    announce: announcer.announce,
  };
}
