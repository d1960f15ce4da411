import type { ReactNode } from 'react';
import { EmptyTabState } from '../components/EmptyTabState';
import type { TabId } from '../tabs';
import { renderCashLike, useCashLikeScreen } from './cashLike/screen';
import { renderCategories, useCategoriesScreen } from './categories/screen';
import { renderDecisions, useDecisionsScreen } from './decisions/screen';
import { renderPerformance, usePerformanceScreen } from './performance/screen';
import { renderPortfolio, usePortfolioScreen } from './portfolio/screen';
import type { Session } from './session';
import { renderSettings, useSettingsScreen } from './settings/screen';
import { renderStructure, useStructureScreen } from './structure/screen';
import { renderYields, useYieldsScreen } from './yields/screen';

/**
 * Every screen's reads and writes, held whichever screen is open: a screen
 * left and opened again finds its choices as it left them.
 */
export function useScreens(session: Session) {
  const portfolio = usePortfolioScreen(session);
  const performance = usePerformanceScreen(session);
  const decisions = useDecisionsScreen(session);
  const settings = useSettingsScreen(session);
  const yields = useYieldsScreen(session);
  const cashLike = useCashLikeScreen(session);
  const categories = useCategoriesScreen(session);
  const structure = useStructureScreen(session, categories);
  return { portfolio, structure, performance, decisions, categories, yields, cashLike, settings };
}

type ScreenStates = ReturnType<typeof useScreens>;

interface ScreenEntry<State> {
  /** Without portfolio data the screen says what it needs instead of drawing. */
  needsData: boolean;
  render: (state: State, session: Session) => ReactNode;
}

const screens: { [Tab in TabId]: ScreenEntry<ScreenStates[Tab]> } = {
  portfolio: { needsData: false, render: renderPortfolio },
  structure: { needsData: true, render: renderStructure },
  performance: { needsData: true, render: renderPerformance },
  decisions: { needsData: true, render: renderDecisions },
  categories: { needsData: true, render: renderCategories },
  yields: { needsData: true, render: renderYields },
  cashLike: { needsData: true, render: renderCashLike },
  settings: { needsData: false, render: renderSettings },
};

/** The open screen, or what it needs before it can draw. */
export function renderScreen<Tab extends TabId>(tab: Tab, states: ScreenStates, session: Session): ReactNode {
  const screen: ScreenEntry<ScreenStates[Tab]> = screens[tab];
  if (screen.needsData && session.needsFirstSteps) {
    return (
      <EmptyTabState tab={tab} onGoToPortfolio={() => session.setActiveTab('portfolio')} onViewDemo={() => session.chooseSource('Demo')} />
    );
  }
  return screen.render(states[tab], session);
}
