import type {
  AllocationDecision,
  AllocationProposal,
  ConfirmDecisionInput,
  ConfirmLegInput,
  ProposalLeg,
} from '../../decisionRecords';
import { countText, formatDollars, formatDollarsCents, formatPercent, formatPlainCents, formatScore, formatUnits, groupedNumber, machineText } from '../../format';

// Texts of the proposal inbox and the inputs it sends for a proposal.

export function defaultDecisionName(p: AllocationProposal): string {
  return `${p.source_symbols.join('/')} → ${p.destination_symbols.join('/')}, ${(p.idle_start ?? '').slice(0, 7)}`;
}

export function proposalTitle(p: AllocationProposal): string {
  const to = p.destination_type === 'cash' ? 'Cash/MM' : p.destination_symbols.join(' / ');
  return `${p.source_symbols.join(', ')} → ${to}`;
}

export interface ConfidenceBadge {
  label: 'High' | 'Medium' | 'Low';
  colour: string;
  tooltip: string;
}

export function confidenceBadge(p: AllocationProposal): ConfidenceBadge {
  const s = p.confidence_score;
  const [label, colour] =
    s >= 0.75 ? (['High', '#16a34a'] as const) : s >= 0.5 ? (['Medium', '#ca8a04'] as const) : (['Low', '#9ca3af'] as const);
  const f = p.confidence_factors;
  const tooltip = `timing ${formatScore(f.timing)} • amount ${formatScore(f.amount_match)} • idle ${formatScore(f.idle_duration)} • clean ${formatScore(f.cleanliness)}`;
  return { label, colour, tooltip };
}

export function plainDollars(x: number | null | undefined, locale?: string): string {
  if (x == null) return '—';
  return formatDollars(Math.abs(x), locale);
}

/** The parts of the amount line after the bold proceeds. */
export function amountLine(p: AllocationProposal, locale?: string): { proceeds: string; redeployed?: string; rest: string } {
  const proceeds = plainDollars(p.total_proceeds, locale);
  const P = p.total_proceeds ?? 0;
  if (p.destination_type === 'cash') {
    const left = p.leftover_cash ?? 0;
    const share = left > 0 && left < P ? ` · ${formatPercent((left / P) * 100, 0)} left as cash` : '';
    return { proceeds, rest: ` sold to cash${share}` };
  }
  const R = p.total_redeployed ?? 0;
  const pct = formatPercent(P > 0 ? (R / P) * 100 : 0, 0);
  return { proceeds, redeployed: plainDollars(p.total_redeployed, locale), rest: ` redeployed (${pct})` };
}

export function legTrade(leg: Pick<ProposalLeg, 'quantity' | 'symbol' | 'price'>, locale?: string): string {
  const qty = groupedNumber(Math.abs(leg.quantity ?? 0), 4, locale);
  return `${qty} ${leg.symbol} @ ${formatDollarsCents(leg.price ?? 0, locale)}`;
}

export function tradeLine(p: AllocationProposal, action: 'SELL' | 'BUY', locale?: string): string | null {
  const legs = p.legs.filter((l) => l.action_type === action);
  if (legs.length === 0) return null;
  return `${action === 'SELL' ? 'Sold' : 'Bought'}: ${legs.map((l) => legTrade(l, locale)).join(' · ')}`;
}

/** Proposals newest idle start first, with their positions in the loaded list. */
export function proposalsNewestFirst(list: readonly AllocationProposal[]): { p: AllocationProposal; index: number }[] {
  return list
    .map((p, index) => ({ p, index }))
    .sort((a, b) => (b.p.idle_start ?? '').localeCompare(a.p.idle_start ?? ''));
}

export function dismissAllQuestion(n: number): string {
  return `Dismiss all ${countText(n, 'proposal')}?\n\nThey'll move to the Dismissed sub-tab where you can review or restore individual ones later.`;
}

export interface DraftLeg extends Omit<ProposalLeg, 'amount_attributed'> {
  /** What the field holds; null while it holds no number. */
  amount_attributed: number | null;
}

export interface ConfirmDraft {
  index: number;
  /** The proposal the dialog was opened for: a second save never sends another proposal's data. */
  proposal: AllocationProposal;
  name: string;
  notes: string;
  legs: DraftLeg[];
}

export function openDraft(proposals: readonly AllocationProposal[], index: number): ConfirmDraft | null {
  const proposal = proposals[index];
  if (!proposal) return null;
  return {
    index,
    proposal,
    name: defaultDecisionName(proposal),
    notes: '',
    legs: proposal.legs.map((l) => ({ ...l, amount_attributed: Math.round((l.amount_attributed ?? 0) * 100) / 100 })),
  };
}

/** A typed amount as a number; an empty field or one that does not read as a number is no amount. */
export function parseAmount(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export function attributedSum(legs: readonly DraftLeg[], action: 'SELL' | 'BUY'): string {
  const sum = legs.filter((l) => l.action_type === action).reduce((s, l) => s + (l.amount_attributed ?? 0), 0);
  return formatDollarsCents(sum, 'en-US');
}

// Half a cent: the amounts are typed to the cent.
const centTolerance = 0.005;

/**
 * Why a leg's attributed amount cannot be: none typed, 0 or below, or above
 * its trade's amount (a sale's proceeds, a purchase's cost). The host refuses
 * a number out of bounds with the same text; null when the leg can be.
 */
export function legProblem(l: DraftLeg): string | null {
  const bound = Math.abs(l.amount ?? 0);
  const amount = l.amount_attributed;
  if (amount !== null && amount > 0 && amount <= bound + centTolerance) return null;
  const what = `the ${l.symbol} ${l.action_type === 'SELL' ? 'sale' : 'purchase'} of ${l.order_date}`;
  return amount === null
    ? `Enter the amount attributed to ${what}: above 0 and at most ${formatPlainCents(bound)}.`
    : `The amount attributed to ${what} must be above 0 and at most ${formatPlainCents(bound)}.`;
}

/** The first leg's problem, or null when every leg can be stored. */
export function attributionProblem(legs: readonly DraftLeg[]): string | null {
  for (const l of legs) {
    const problem = legProblem(l);
    if (problem !== null) return problem;
  }
  return null;
}

const asAmount = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0);

function baseInput(p: AllocationProposal): Omit<ConfirmDecisionInput, 'name' | 'notes' | 'legs'> {
  return {
    account_id: p.account_id,
    idle_start: p.idle_start,
    idle_end: p.idle_end,
    confidence_score: p.confidence_score,
    confidence_factors_json: JSON.stringify(p.confidence_factors),
    destination_type: p.destination_type || 'security',
  };
}

export function confirmInput(draft: ConfirmDraft): ConfirmDecisionInput {
  const legs: ConfirmLegInput[] = draft.legs.map((l) => ({
    transaction_id: l.transaction_id,
    role: l.action_type === 'SELL' ? 'source' : 'destination',
    amount_attributed: asAmount(l.amount_attributed),
  }));
  return { ...baseInput(draft.proposal), name: draft.name, notes: draft.notes === '' ? null : draft.notes, legs };
}

/** A dismissal keeps only the sale legs: they are what later scans match on. */
export function dismissInput(p: AllocationProposal): ConfirmDecisionInput {
  const legs: ConfirmLegInput[] = p.legs
    .filter((l) => l.action_type === 'SELL')
    .map((l) => ({ transaction_id: l.transaction_id, role: 'source', amount_attributed: asAmount(l.amount_attributed) }));
  return { ...baseInput(p), name: defaultDecisionName(p), notes: null, legs };
}

export function dismissalTitle(d: AllocationDecision): string {
  const sources = [...new Set(d.legs.filter((l) => l.role === 'source').map((l) => l.symbol))].join(', ');
  return `${sources} → ${d.destination_type === 'cash' ? 'Cash/MM' : '(destinations not recorded)'}`;
}

export function dismissalDates(d: AllocationDecision): string {
  const end = d.idle_end && d.idle_end !== d.idle_start ? ` → ${d.idle_end}` : '';
  return `${d.idle_start ?? ''}${end} · dismissed`;
}

export function byIdleStartNewestFirst(list: readonly AllocationDecision[]): AllocationDecision[] {
  return [...list].sort((a, b) => (b.idle_start ?? '').localeCompare(a.idle_start ?? ''));
}

/** Lineage rows: "12.5000 sh @ $10.00" and the proceeds or cost with the attributed part. */
export function lineageTrade(leg: { quantity: number | null; price: number | null }): string {
  return `${formatUnits(Math.abs(leg.quantity ?? 0), 4)} sh @ ${formatDollarsCents(leg.price ?? 0, 'en-US')}`;
}

export function lineageAmounts(leg: { role: string; amount: number | null; amount_attributed: number | null }): string {
  const kind = leg.role === 'source' ? 'proceeds' : 'cost';
  return `${formatDollarsCents(Math.abs(leg.amount ?? 0), 'en-US')} ${kind} · ${formatDollarsCents(leg.amount_attributed ?? 0, 'en-US')} attributed`;
}

export function showsName(d: AllocationDecision): boolean {
  return !!d.name && d.name !== `Decision #${machineText(d.id)}`;
}
