import { useMemo } from 'react';
import type { StructureContext } from '../app/structureContext';
import { useCategoryDrops, type DropTargets } from './useCategoryDrops';
import { useCategoryEdits } from './useCategoryEdits';
import { useCategoryWrite } from './useCategoryWrite';
import { useInvestmentTypes, type InvestmentTypeStore } from './useInvestmentTypes';

/**
 * Category and investment-type editing and the drops on the classification
 * view; every command refuses the demo source itself, and each write has
 * what it changed asked again.
 */
export function useCategoryActions(ctx: StructureContext, store: InvestmentTypeStore & DropTargets) {
  const categoryWrite = useCategoryWrite(ctx);
  const edits = useCategoryEdits(ctx, categoryWrite);
  const types = useInvestmentTypes(ctx, categoryWrite, store);
  const drops = useCategoryDrops(ctx, categoryWrite, store);
  return useMemo(() => ({ ...edits, ...types, ...drops }), [edits, types, drops]);
}
