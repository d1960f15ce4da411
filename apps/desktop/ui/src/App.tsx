import { QueryClientProvider, type QueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { newQueryClient } from './hostQueries';
import { useDatabaseNotices } from './app/useDatabaseNotices';
import { Announcer } from './components/Announcer';
import { AppHeader } from './components/AppHeader';
import { DatabaseNotices } from './components/DatabaseNotices';
import { DemoReadOnlyDialog } from './components/DemoReadOnlyDialog';
import { FirstStepsBanner } from './components/FirstStepsBanner';
import { PositionsExportGuide, TransactionExportGuide } from './components/ImportGuides';
import { PortfolioSwitcher } from './components/PortfolioSwitcher';
import { SetupCompleteToast } from './components/SetupCompleteToast';
import { TabBar } from './components/TabBar';
import { useSession, type Session } from './screens/session';
import { renderScreen, useScreens } from './screens/table';
import { screenName, type TabId } from './tabs';

/** The page: its server state (`client`, made here unless given) and the shell. */
export function App({ client }: { client?: QueryClient }) {
  const [queryClient] = useState(() => client ?? newQueryClient());
  return (
    <QueryClientProvider client={queryClient}>
      <Shell />
    </QueryClientProvider>
  );
}

/** The frame around the open screen: header, tabs, the first-steps banner, and what is drawn over it. */
function Shell() {
  const session = useSession();
  const screens = useScreens(session);
  const { activeTab, setActiveTab, dataSource, onboarding } = session;
  const databaseNotices = useDatabaseNotices(session.pastFirstScreen);

  return (
    <div className="app-shell">
      <AppHeader onSettings={() => setActiveTab('settings')} />
      <TabBar
        activeTab={activeTab}
        onSelect={setActiveTab}
        switcher={
          <PortfolioSwitcher
            dataSource={dataSource}
            open={session.switcherOpen}
            onToggle={() => session.setSwitcherOpen((open) => !open)}
            onClose={() => session.setSwitcherOpen(false)}
            onChoose={session.chooseSource}
          />
        }
      />
      <DatabaseNotices {...databaseNotices} />
      {activeTab === 'portfolio' && session.appState === 'HAS_DATA' && dataSource === 'Portfolio' && (
        <FirstStepsBanner
          steps={onboarding.onboardingSteps}
          imported={session.positionsImport.status.summary}
          onContinue={() => setActiveTab('structure')}
        />
      )}
      <main className="app-screen">
        {/* Names the screen for assistive technology; the sections under it are level 3. */}
        <h2 className="visually-hidden">{`${screenName(activeTab)} screen`}</h2>
        {renderScreen(activeTab, screens, session)}
      </main>
      {onboarding.setupToastVisible && <SetupToast session={session} />}
      <Overlays session={session} />
      <Announcer text={session.announcer.announcement} />
    </div>
  );
}

function SetupToast({ session }: { session: Session }) {
  const { onboarding } = session;
  const open = (tab: TabId) => {
    session.setActiveTab(tab);
    onboarding.closeSetupToast();
  };
  return (
    <SetupCompleteToast
      onViewSleeves={() => open('structure')}
      onViewCategories={() => open('categories')}
      onDismiss={onboarding.closeSetupToast}
    />
  );
}

/** The export guides and the demo's read-only notice, over whichever screen is open. */
function Overlays({ session }: { session: Session }) {
  const { guide, setGuide, chooseSource } = session;
  return (
    <>
      {guide === 'transactions' && <TransactionExportGuide onClose={() => setGuide(null)} />}
      {guide === 'positions' && (
        <PositionsExportGuide
          onClose={() => setGuide(null)}
          onViewDemo={() => {
            setGuide(null);
            chooseSource('Demo');
          }}
          onHaveCsvs={() => {
            setGuide(null);
            void session.onboarding.markExportDone();
          }}
        />
      )}
      {session.actionDialog === 'demo_readonly' && (
        <DemoReadOnlyDialog
          onClose={() => session.setActionDialog(null)}
          onSwitch={() => {
            session.setActionDialog(null);
            chooseSource('Portfolio');
          }}
        />
      )}
    </>
  );
}
