export type TabId =
  | 'portfolio'
  | 'structure'
  | 'performance'
  | 'decisions'
  | 'categories'
  | 'yields'
  | 'cashLike'
  | 'settings';

/** Settings has no tab button; the header's button opens it. */
export const tabButtons: ReadonlyArray<{ id: TabId; label: string }> = [
  { id: 'portfolio', label: 'Portfolio' },
  { id: 'structure', label: 'Structure' },
  { id: 'performance', label: 'Performance' },
  { id: 'decisions', label: 'Decisions' },
  { id: 'categories', label: 'Categories' },
  { id: 'yields', label: 'Yields' },
  { id: 'cashLike', label: 'Cash-like' },
];

const emptyTabHeadings: Partial<Record<TabId, string>> = {
  categories: 'Categories classify what you own.',
  structure: 'Structure reveals your capital intent.',
  yields: 'Yields track what your portfolio earns.',
  cashLike: 'Cash-like reveals your liquidity reserves.',
  performance: 'Performance tracks your portfolio over time.',
  decisions: 'Allocation Decisions show how your capital evolved.',
};

export function emptyTabHeading(tab: TabId): string {
  return emptyTabHeadings[tab] ?? 'This tab needs portfolio data.';
}

/** The screen's name as its tab (or, for Settings, the header's button) says it. */
export function screenName(tab: TabId): string {
  return tabButtons.find((t) => t.id === tab)?.label ?? 'Settings';
}
