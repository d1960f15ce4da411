import type { CategoriesState } from '../../categories/useCategories';
import type { StructureState } from './useStructure';

/** What the Structure screen shows: its sleeves and drag and drop, and its categories view. */
export type StructureScreenState = StructureState & CategoriesState;
