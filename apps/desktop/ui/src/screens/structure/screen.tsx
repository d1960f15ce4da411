import type { CategoriesState } from '../../categories/useCategories';
import { openDownloads } from '../../holding/useHoldingsExport';
import { holdingsContext, type Session } from '../session';
import { StructureScreen } from './StructureScreen';
import { useStructure } from './useStructure';

/** Structure's reads and writes: the sleeves, and the categories' drops on its classification view. */
export function useStructureScreen(session: Session, { categories }: { categories: CategoriesState }) {
  const structure = useStructure({
    ...holdingsContext(session),
    sleeves: session.sleeves,
    categoryDrops: categories.categoryActions,
  });
  return { structure, categories };
}

export type StructureState = ReturnType<typeof useStructureScreen>;

export function renderStructure({ structure, categories }: StructureState, session: Session) {
  const { sleeves, listed, lists, onboarding } = session;
  return (
    <StructureScreen
      state={{ ...structure, ...categories }}
      sleeves={sleeves.sleeveList}
      series={{ ...sleeves, ...structure.chartSeries }}
      holdings={listed.holdings}
      explicitCategories={lists.categoryList}
      actionMessage={session.messageBar.message}
      actionFailure={session.messageBar.failure}
      onOpenDownloads={openDownloads}
      showFinishSetup={session.appState === 'HAS_DATA'}
      onFinishSetup={async () => {
        await onboarding.finishSetup();
      }}
      textSize={session.text.textSize}
    />
  );
}
