// One category text per symbol carries two levels: "Type - Main category",
// or a bare main category whose type is "Unclassified".

export const typeSeparator = ' - ';
import { countText } from '../format';
export const unclassified = 'Unclassified';

export const defaultInvestmentTypes = [
  'ETF',
  'Stock',
  'Financial Stock',
  'Mutual fund',
  'Bond',
  'Municipal Bond',
  'Treasuries',
  'Cash-like Assets',
] as const;

/** Splits at the first separator: the part before and the rest (later separators included). */
export function splitAtSeparator(text: string): [string, string] | null {
  const at = text.indexOf(typeSeparator);
  return at < 0 ? null : [text.slice(0, at), text.slice(at + typeSeparator.length)];
}

export interface Classification {
  main: string;
  type: string;
}

/**
 * Main category and type of a trimmed category text: typed only when the
 * remainder after the separator is a known main category.
 */
export function classify(text: string, mainCategories: ReadonlySet<string>): Classification {
  const trimmed = text.trim();
  const parts = splitAtSeparator(trimmed);
  if (parts) {
    const rest = parts[1].trim();
    if (mainCategories.has(rest)) return { main: rest, type: parts[0].trim() };
  }
  return { main: trimmed, type: unclassified };
}

/** The text a symbol gets when dropped on a category row (no type) or a type zone. */
export function droppedCategoryText(
  current: string,
  mainCategories: ReadonlySet<string>,
  category: string,
  type: string | null,
): string {
  if (type !== null) return type + typeSeparator + category;
  const now = classify(current, mainCategories);
  if (category === now.main) return current;
  return now.type === unclassified ? category : now.type + typeSeparator + category;
}

/**
 * Whether a symbol's trimmed text T belongs to the type of the category: typed
 * texts by their two parts, bare texts as the "Unclassified" type.
 */
export function isInType(text: string, category: string, type: string): boolean {
  const trimmed = text.trim();
  const parts = splitAtSeparator(trimmed);
  if (parts) return parts[0].trim() === type && parts[1].trim() === category;
  return type === unclassified && trimmed === category;
}

/** Types of typed holdings that are not among the default types, per category. */
export function customTypesFrom(categories: ReadonlyArray<string | null | undefined>): Record<string, string[]> {
  const found: Record<string, string[]> = {};
  for (const text of categories) {
    const parts = text == null ? null : splitAtSeparator(text);
    if (!parts) continue;
    const [type, category] = parts;
    if ((defaultInvestmentTypes as readonly string[]).includes(type)) continue;
    const list = (found[category] ??= []);
    if (!list.includes(type)) list.push(type);
  }
  return found;
}

/** Each category's list becomes the union of both, known types first, without repeats. */
export function mergeCustomTypes(
  known: Readonly<Record<string, readonly string[]>>,
  found: Readonly<Record<string, readonly string[]>>,
): Record<string, string[]> {
  const merged: Record<string, string[]> = {};
  for (const [category, types] of Object.entries(known)) merged[category] = [...types];
  for (const [category, types] of Object.entries(found)) {
    const list = (merged[category] ??= []);
    for (const type of types) if (!list.includes(type)) list.push(type);
  }
  return merged;
}

/** Whether `rename_category` changed anything: the returned name list holds
    the new name, or some symbol carried the old one (the rename matches it
    trimmed and without regard to case). */
export function renameReached(oldName: string, newName: string, names: readonly string[], symbolCategories: readonly (string | null | undefined)[]): boolean {
  const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();
  return names.some((n) => same(n, newName)) || symbolCategories.some((c) => c != null && same(c, oldName));
}

/** The Categories screen counts symbols, one unit for every count it shows. */
export const symbolCount = (n: number): string => countText(n, 'symbol');
