import { StructureScreen } from '../../components/structure/StructureScreen';
import { openDownloads } from '../../holding/useHoldingsExport';
import { useStructure } from '../../structure/useStructure';
import type { CategoriesState } from '../categories/categoriesScreen';
import { holdingsContext, type Session } from '../session';

/** Structure's reads and writes: the sleeves, and the categories' drops on its classification view. */
export function useStructureScreen(session: Session, { categories }: CategoriesState) {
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
      onFinishSetup={() => void onboarding.finishSetup()}
      textSize={session.text.textSize}
    />
  );
}
