import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { DragEndEvent, DragStartEvent } from '@dnd-kit/core';
import { beginLoad } from '../app/sourceSession';
import { loadSleeveSeries, type LoadedSleeve } from '../app/useSleeveData';
import { hasBridge } from '../bridge';
import { customTypesFrom, mergeCustomTypes } from '../categories/categoryText';
import { categoryTree, mainCategoriesOf, splitCapital, uncategorizedHoldings, cashLikeTest } from '../categories/groupings';
import { useCategoryActions } from '../categories/useCategoryActions';
import type { SleeveSummary, SleeveValuePoint } from '../records';
import type { StructureContext } from './context';
import { isDropTarget, isMac, movedSymbols, multiSelectKeyLabel, sleeveOf, symbolsLabel, toggleSelection } from './drops';
import { sleevedTotal, unsleevedHoldings } from './groupings';
import type { SleeveChartMode } from './sleeveChart';
import type { SleeveRange } from './sleeveRange';
import { useSleeveActions, type SleeveEdits } from './useSleeveActions';

export type StructureView = 'sleeves' | 'flow' | 'categories';

export interface EditingSleeve {
  sleeveId: string;
  name: string;
  role: string;
  currentNotes: string;
  focusField: 'name' | 'role' | 'notes';
}

interface Inputs extends StructureContext {
  sleeves: {
    sleeveList: SleeveSummary[];
    setSleeveList: (list: SleeveSummary[]) => void;
    sleeveValueHistory: Record<string, SleeveValuePoint[]>;
    dropSeries: (ids: readonly string[]) => void;
    mergeLoaded: (loaded: readonly LoadedSleeve[]) => void;
  };
  explicitCategories: string[];
  setExplicitCategories: (names: string[]) => void;
  cashLikeInclusions: readonly string[];
  structureShown: boolean;
}

type Flags = Record<string, boolean>;

/** State, groupings and actions of the Structure screen, held by the root so that they survive tab changes. */
export function useStructure(inputs: Inputs) {
  const { holdings, dataSource, session, showActionDialog, showMessage, sleeves, explicitCategories } = inputs;
  const { sleeveList, sleeveValueHistory, mergeLoaded } = sleeves;
  const [structureView, setStructureView] = useState<StructureView>('sleeves');
  const [sleeveChartMode, setSleeveChartMode] = useState<SleeveChartMode>('value');
  const [sleeveRange, setSleeveRange] = useState<SleeveRange>('all');
  const [expandedSleeves, setExpandedSleeves] = useState<Flags>({});
  const [notesExpanded, setNotesExpanded] = useState<Flags>({});
  const [selectedSymbols, setSelectedSymbols] = useState<string[]>([]);
  const [draggedSymbol, setDraggedSymbol] = useState<string | null>(null);
  const [createSleeveOpen, setCreateSleeveOpen] = useState(false);
  const [editingSleeve, setEditingSleeve] = useState<EditingSleeve | null>(null);
  const [customInvestmentTypes, setCustomInvestmentTypes] = useState<Record<string, string[]>>({});
  const [expandedCategories, setExpandedCategories] = useState<Flags>({});
  const [allCategoriesExpanded, setAllCategoriesExpanded] = useState(false);

  const isCashLike = useMemo(() => cashLikeTest(inputs.cashLikeInclusions), [inputs.cashLikeInclusions]);
  const capital = useMemo(() => splitCapital(holdings, isCashLike), [holdings, isCashLike]);
  const mainCategories = useMemo(() => mainCategoriesOf(holdings, explicitCategories), [holdings, explicitCategories]);
  const tree = useMemo(
    () => categoryTree(holdings, mainCategories, explicitCategories, customInvestmentTypes),
    [holdings, mainCategories, explicitCategories, customInvestmentTypes],
  );
  const uncategorized = useMemo(() => uncategorizedHoldings(holdings), [holdings]);
  const unsleeved = useMemo(() => unsleevedHoldings(holdings, sleeveList), [holdings, sleeveList]);
  const portfolioTotal = capital.inMarketTotal + capital.ballastTotal;

  useEffect(() => {
    if (holdings.length === 0) return;
    const found = customTypesFrom(holdings.map((h) => h.category));
    if (Object.keys(found).length > 0) setCustomInvestmentTypes((known) => mergeCustomTypes(known, found));
  }, [holdings]);

  // The demo opens with its first sleeve expanded.
  useEffect(() => {
    const first = sleeveList[0];
    if (dataSource === 'Demo' && first && Object.keys(expandedSleeves).length === 0) setExpandedSleeves({ [first.sleeveId]: true });
  }, [dataSource, sleeveList, expandedSleeves]);

  // The sleeves whose series the reload below is fetching: the loader of
  // expanded sleeves leaves them alone, so a change loads each sleeve once.
  const reloading = useRef(new Set<string>());

  // Opening the screen (or a new sleeve list while it is open) reloads every filled sleeve's series.
  useEffect(() => {
    if (!inputs.structureShown || !hasBridge() || sleeveList.length === 0) return;
    const load = beginLoad(session);
    let abandoned = false;
    const ids = sleeveList.filter((s) => s.symbols.length > 0).map((s) => s.sleeveId);
    const fetching = reloading.current;
    for (const id of ids) fetching.add(id);
    void Promise.allSettled(ids.map((id) => loadSleeveSeries(load, id))).then((results) => {
      if (abandoned) return;
      for (const id of ids) fetching.delete(id);
      const loaded = results.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));
      if (load.live() && loaded.length > 0) mergeLoaded(loaded);
    });
    return () => {
      abandoned = true;
      // the next run fetches them again
      for (const id of ids) fetching.delete(id);
    };
  }, [inputs.structureShown, sleeveList, session, mergeLoaded]);

  // An expanded sleeve that is not loaded loads on its own, one after another.
  useEffect(() => {
    if (!hasBridge()) return;
    const pending = sleeveList.filter(
      (s) => expandedSleeves[s.sleeveId] && s.symbols.length > 0 && !(s.sleeveId in sleeveValueHistory) && !reloading.current.has(s.sleeveId),
    );
    if (pending.length === 0) return;
    const load = beginLoad(session);
    let abandoned = false;
    void (async () => {
      for (const s of pending) {
        try {
          const loaded = await loadSleeveSeries(load, s.sleeveId);
          if (abandoned || !load.live()) return;
          mergeLoaded([loaded]);
        } catch (error) {
          console.error(`Failed to load sleeve data for ${s.sleeveId}:`, error);
        }
      }
    })();
    return () => {
      abandoned = true;
    };
  }, [expandedSleeves, sleeveList, sleeveValueHistory, session, mergeLoaded]);

  const sleeveActions = useSleeveActions(inputs, sleeves);
  const expandCategory = useCallback((category: string) => setExpandedCategories((e) => ({ ...e, [category]: true })), []);
  const categoryActions = useCategoryActions(inputs, {
    setExplicitCategories: inputs.setExplicitCategories,
    setCustomInvestmentTypes,
    mainCategories,
    tree,
    expandCategory,
  });

  const clearDrag = useCallback(() => {
    setDraggedSymbol(null);
    setSelectedSymbols([]);
  }, []);

  const onDragStart = useCallback((event: DragStartEvent) => {
    const symbol = String(event.active.id);
    setDraggedSymbol(symbol);
    setSelectedSymbols((selection) => movedSymbols(selection, symbol));
  }, []);

  const onDragEnd = useCallback(
    async (event: DragEndEvent) => {
      const target = event.over?.data.current;
      const dragged = String(event.active.id);
      if (!isDropTarget(target)) return clearDrag();
      if (dataSource === 'Demo') {
        clearDrag();
        showActionDialog('demo_readonly');
        return;
      }
      const symbols = movedSymbols(selectedSymbols, dragged);
      const listAtDrop = sleeveList;
      switch (target.kind) {
        case 'sleeve': {
          let list = listAtDrop;
          for (const symbol of symbols) {
            await sleeveActions.addSymbolToSleeve(target.sleeveId, symbol, list);
            // Later messages name the sleeve the symbol now sits in.
            list = list.map((s) => ({
              ...s,
              symbols: s.sleeveId === target.sleeveId ? [...s.symbols, symbol] : s.symbols.filter((x) => x !== symbol),
            }));
          }
          if (symbols.length > 1) showMessage(`✓ Moved ${symbols.length} symbols to sleeve`, 2000);
          setExpandedSleeves((e) => ({ ...e, [target.sleeveId]: true }));
          break;
        }
        case 'unsleeve': {
          let ok = true;
          for (const symbol of symbols) {
            const from = sleeveOf(listAtDrop, symbol);
            if (from && !(await sleeveActions.removeSymbolFromSleeve(from.sleeveId, symbol, false))) {
              ok = false;
              break;
            }
          }
          showMessage(ok ? `✓ Unsleeved ${symbolsLabel(symbols)}` : '✗ Failed to unsleeve', 2000);
          break;
        }
        case 'uncategorize':
          await categoryActions.dropUncategorize(symbols);
          break;
        case 'category':
          await categoryActions.dropOnCategory(symbols, target.category, target.type);
          break;
      }
      clearDrag();
    },
    [clearDrag, dataSource, showActionDialog, selectedSymbols, sleeveList, sleeveActions, showMessage, categoryActions],
  );

  const toggleSelected = useCallback((symbol: string) => setSelectedSymbols((s) => toggleSelection(s, symbol)), []);

  const toggleAllCategories = useCallback(() => {
    const next = !allCategoriesExpanded;
    setAllCategoriesExpanded(next);
    setExpandedCategories(Object.fromEntries([...tree.keys()].map((k) => [k, next])));
  }, [allCategoriesExpanded, tree]);

  const toggleSleeve = useCallback((sleeveId: string) => {
    setExpandedSleeves((e) => {
      if (e[sleeveId]) setNotesExpanded((n) => ({ ...n, [sleeveId]: false }));
      return { ...e, [sleeveId]: !e[sleeveId] };
    });
  }, []);

  const saveSleeveEdits = useCallback(
    (sleeveId: string, edits: SleeveEdits) => {
      setEditingSleeve(null);
      void sleeveActions.updateSleeve(sleeveId, edits);
    },
    [sleeveActions],
  );

  const createSleeve = useCallback(
    async (name: string, role: string, notes: string) => {
      if (await sleeveActions.createSleeve(name, role, notes)) setCreateSleeveOpen(false);
    },
    [sleeveActions],
  );

  return {
    showMessage,
    keyLabel: multiSelectKeyLabel(isMac(typeof navigator === 'undefined' ? undefined : navigator)),
    structureView,
    setStructureView,
    sleeveChartMode,
    setSleeveChartMode,
    sleeveRange,
    setSleeveRange,
    expandedSleeves,
    toggleSleeve,
    notesExpanded,
    setNotesExpanded,
    selectedSymbols,
    setSelectedSymbols,
    toggleSelected,
    draggedSymbol,
    createSleeveOpen,
    setCreateSleeveOpen,
    createSleeve,
    editingSleeve,
    setEditingSleeve,
    saveSleeveEdits,
    sleeveActions,
    categoryActions,
    capital,
    portfolioTotal,
    mainCategories,
    tree,
    uncategorized,
    unsleeved,
    sleevedTotal: sleevedTotal(sleeveList),
    customInvestmentTypes,
    expandedCategories,
    setExpandedCategories,
    allCategoriesExpanded,
    toggleAllCategories,
    onDragStart,
    onDragCancel: clearDrag,
    onDragEnd,
  };
}

export type StructureState = ReturnType<typeof useStructure>;
