import { machineText } from '../../format';
import type { SleeveSummary } from '../../records';

/** What a drop zone is, carried as the droppable's data rather than read from its id. */
export type DropTarget =
  | { kind: 'sleeve'; sleeveId: string }
  | { kind: 'unsleeve' }
  | { kind: 'uncategorize' }
  | { kind: 'category'; category: string; type: string | null };

export function isDropTarget(data: unknown): data is DropTarget {
  const kind = (data as { kind?: unknown } | null)?.kind;
  return kind === 'sleeve' || kind === 'unsleeve' || kind === 'uncategorize' || kind === 'category';
}

/** The symbol a chip's drag carries: a chip registers under its symbol. */
export const draggedSymbolOf = (active: { id: string | number }): string => (typeof active.id === 'string' ? active.id : machineText(active.id));

/** The ids the zones register under; only their uniqueness matters. */
export function dropTargetId(target: DropTarget): string {
  switch (target.kind) {
    case 'sleeve':
      return `sleeve-${target.sleeveId}`;
    case 'unsleeve':
      return '__unsleeve__';
    case 'uncategorize':
      return '__uncategorize__';
    case 'category':
      return target.type === null ? `category:${target.category}` : `type:${target.category}::${target.type}`;
  }
}

/**
 * The whole selection when the dragged symbol is part of it, else the dragged
 * symbol alone: the symbols a drop moves, and the selection at drag start.
 */
export function movedSymbols(selection: readonly string[], dragged: string): string[] {
  return selection.includes(dragged) ? [...selection] : [dragged];
}

/** Click with the multi-select key: the symbol leaves or joins the ordered selection. */
export function toggleSelection(selection: readonly string[], symbol: string): string[] {
  return selection.includes(symbol) ? selection.filter((s) => s !== symbol) : [...selection, symbol];
}

export function sleeveOf(sleeves: readonly SleeveSummary[], symbol: string): SleeveSummary | undefined {
  return sleeves.find((s) => s.symbols.includes(symbol));
}

export function addedMessage(sleeves: readonly SleeveSummary[], targetId: string, symbol: string): string {
  const previous = sleeveOf(sleeves, symbol);
  const targetName = sleeves.find((s) => s.sleeveId === targetId)?.name ?? 'sleeve';
  if (previous && previous.sleeveId !== targetId) return `✓ Moved ${symbol} from ${previous.name} → ${targetName}`;
  return `✓ Added ${symbol} to ${targetName}`;
}

export function isMac(nav: Pick<Navigator, 'platform' | 'userAgent'> | undefined): boolean {
  const text = nav ? nav.platform || nav.userAgent : '';
  return text.toLowerCase().includes('mac');
}

export function multiSelectKeyLabel(mac: boolean): string {
  return mac ? '⌘' : 'Ctrl';
}
