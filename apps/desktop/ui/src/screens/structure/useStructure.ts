import type { DragEndEvent, DragStartEvent } from '@dnd-kit/core';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useHostQuery } from '../../app/hostHooks';
import { sleevesToLoad } from '../../app/sleeveSeries';
import type { StructureContext } from '../../app/structureContext';
import { useSleeveChartSeries } from '../../app/useSleeveData';
import type { CommandFailure } from '../../errors';
import { formatCount, symbolsLabel } from '../../format';
import type { SleeveSummary, SleeveValuePoint } from '../../records';
import { draggedSymbolOf, isDropTarget, isMac, movedSymbols, multiSelectKeyLabel, sleeveOf, toggleSelection } from './drops';
import { flowDates, periodRecords } from './flow';
import { sleevedTotal, unsleevedHoldings } from './groupings';
import type { SleeveChartMode } from './sleeveChartModel';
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
  sleeves: { sleeveList: SleeveSummary[]; sleeveValueHistory: Record<string, SleeveValuePoint[]>; seriesWanted: boolean };
  /** The categories view's answers to a drop on its zones. */
  categoryDrops: {
    dropUncategorize: (symbols: readonly string[]) => Promise<void>;
    dropOnCategory: (symbols: readonly string[], category: string, type: string | null) => Promise<void>;
  };
}

type Flags = Record<string, boolean>;

/** State and actions of the Structure screen's sleeves and its drag and drop, held by the root so that they survive tab changes. */
export function useStructure(inputs: Inputs) {
  const { holdings, dataSource, showActionDialog, showMessage, sleeves, categoryDrops } = inputs;
  const { sleeveList } = sleeves;
  const [structureView, setStructureView] = useState<StructureView>('sleeves');
  const [sleeveChartMode, setSleeveChartMode] = useState<SleeveChartMode>('value');
  const [sleeveRange, setSleeveRange] = useState<SleeveRange>('all');
  const [expandedSleeves, setExpandedSleeves] = useState<Flags>({});
  const [notesExpanded, setNotesExpanded] = useState<Flags>({});
  const [selectedSymbols, setSelectedSymbols] = useState<string[]>([]);
  const [draggedSymbol, setDraggedSymbol] = useState<string | null>(null);
  const [createSleeveOpen, openCreateSleeve] = useState(false);
  // The refusal of the last Create Sleeve, said in the dialog that asked.
  const [createSleeveFailure, setCreateSleeveFailure] = useState<CommandFailure | null>(null);
  const setCreateSleeveOpen = useCallback((open: boolean) => {
    setCreateSleeveFailure(null);
    openCreateSleeve(open);
  }, []);
  const [editingSleeve, setEditingSleeve] = useState<EditingSleeve | null>(null);

  const unsleeved = useMemo(() => unsleevedHoldings(holdings, sleeveList), [holdings, sleeveList]);

  // The flow view's periods are summed by the host at the dates it draws.
  const dates = useMemo(() => flowDates(sleeveList, sleeves.sleeveValueHistory), [sleeveList, sleeves.sleeveValueHistory]);
  const flows = useHostQuery(dataSource, 'get_sleeve_flows', { dates }, structureView === 'flow' && dates.length >= 2);
  const flowPeriods = useMemo(() => periodRecords(flows.data ?? []), [flows.data]);

  // The demo opens with its first sleeve expanded.
  useEffect(() => {
    const first = sleeveList[0];
    if (dataSource === 'Demo' && first && Object.keys(expandedSleeves).length === 0) setExpandedSleeves({ [first.sleeveId]: true });
  }, [dataSource, sleeveList, expandedSleeves]);

  // Only an expanded sleeve draws a chart: its markers and members are asked for then.
  const expandedIds = useMemo(
    () => sleevesToLoad(sleeveList, {}).flatMap((s) => (expandedSleeves[s.sleeveId] ? [s.sleeveId] : [])),
    [sleeveList, expandedSleeves],
  );
  const chartSeries = useSleeveChartSeries(dataSource, expandedIds, sleeves.seriesWanted);

  const sleeveActions = useSleeveActions(inputs, sleeves);

  const clearDrag = useCallback(() => {
    setDraggedSymbol(null);
    setSelectedSymbols([]);
  }, []);

  const onDragStart = useCallback((event: DragStartEvent) => {
    const symbol = draggedSymbolOf(event.active);
    setDraggedSymbol(symbol);
    setSelectedSymbols((selection) => movedSymbols(selection, symbol));
  }, []);

  const onDragEnd = useCallback(
    async (event: DragEndEvent) => {
      const target = event.over?.data.current;
      const dragged = draggedSymbolOf(event.active);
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
          if (symbols.length > 1) showMessage(`✓ Moved ${formatCount(symbols.length)} symbols to sleeve`, 2000);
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
          await categoryDrops.dropUncategorize(symbols);
          break;
        case 'category':
          await categoryDrops.dropOnCategory(symbols, target.category, target.type);
          break;
      }
      clearDrag();
    },
    [clearDrag, dataSource, showActionDialog, selectedSymbols, sleeveList, sleeveActions, showMessage, categoryDrops],
  );

  const toggleSelected = useCallback((symbol: string) => setSelectedSymbols((s) => toggleSelection(s, symbol)), []);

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
      setCreateSleeveFailure(null);
      if (await sleeveActions.createSleeve(name, role, notes, setCreateSleeveFailure)) setCreateSleeveOpen(false);
    },
    [sleeveActions, setCreateSleeveOpen],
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
    chartSeries,
    toggleSleeve,
    notesExpanded,
    setNotesExpanded,
    selectedSymbols,
    setSelectedSymbols,
    toggleSelected,
    draggedSymbol,
    createSleeveOpen,
    setCreateSleeveOpen,
    createSleeveFailure,
    createSleeve,
    editingSleeve,
    setEditingSleeve,
    saveSleeveEdits,
    sleeveActions,
    unsleeved,
    sleevedTotal: sleevedTotal(sleeveList),
    flowPeriods,
    onDragStart,
    onDragCancel: clearDrag,
    onDragEnd,
  };
}

export type StructureState = ReturnType<typeof useStructure>;
