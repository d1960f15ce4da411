import { describe, expect, it } from 'vitest';
import type { AllocationDecision, AllocationProposal, ProposalLeg } from '../../decisionRecords';
import {
  amountLine,
  attributionProblem,
  confidenceBadge,
  confirmInput,
  defaultDecisionName,
  dismissAllQuestion,
  dismissalDates,
  dismissalTitle,
  dismissInput,
  openDraft,
  parseAmount,
  proposalsNewestFirst,
  showsName,
  tradeLine,
} from './proposals';

const leg = (id: number, action: string, symbol: string, amount: number, attributed: number): ProposalLeg => ({
  transaction_id: id,
  order_date: '2024-03-01',
  symbol,
  action_type: action,
  quantity: action === 'SELL' ? -12.5 : 3,
  price: 80,
  amount,
  amount_attributed: attributed,
});

const proposal = (patch: Partial<AllocationProposal> = {}): AllocationProposal => ({
  account_id: 'Z123',
  source_symbols: ['VTI'],
  destination_symbols: ['BND', 'QQQ'],
  destination_type: 'security',
  idle_start: '2024-03-01',
  idle_end: '2024-03-05',
  idle_days: 4,
  total_proceeds: 1000,
  total_redeployed: 800,
  leftover_cash: 200,
  confidence_score: 0.8,
  confidence_factors: { timing: 0.9, amount_match: 0.8, idle_duration: 1, cleanliness: 1 },
  rationale: 'why',
  legs: [leg(1, 'SELL', 'VTI', 1000, 999.996), leg(2, 'BUY', 'BND', -500, 500), leg(3, 'BUY', 'QQQ', -300, 300)],
  ...patch,
});

describe('proposal texts', () => {
  it('names a proposal by its symbols and month', () => {
    expect(defaultDecisionName(proposal())).toBe('VTI → BND/QQQ, 2024-03');
    expect(defaultDecisionName(proposal({ destination_symbols: ['SPAXX**'], destination_type: 'cash' }))).toBe('VTI → SPAXX**, 2024-03');
  });

  it.each([
    [0.75, 'High', '#16a34a'],
    [0.5, 'Medium', '#ca8a04'],
    [0.49, 'Low', '#9ca3af'],
  ])('score %s is %s', (score, label, colour) => {
    expect(confidenceBadge(proposal({ confidence_score: score }))).toMatchObject({ label, colour });
  });

  it('explains the badge by its four factors', () => {
    expect(confidenceBadge(proposal()).tooltip).toBe('timing 0.90 • amount 0.80 • idle 1.00 • clean 1.00');
  });

  it.each([
    [{}, { proceeds: '$1,000', redeployed: '$800', rest: ' redeployed (80%)' }],
    [{ total_proceeds: 0 }, { proceeds: '$0', redeployed: '$800', rest: ' redeployed (0%)' }],
    [{ destination_type: 'cash', leftover_cash: 250 }, { proceeds: '$1,000', rest: ' sold to cash · 25% left as cash' }],
    [{ destination_type: 'cash', leftover_cash: 1000 }, { proceeds: '$1,000', rest: ' sold to cash' }],
  ])('amount line of %o', (patch, line) => {
    expect(amountLine(proposal(patch as Partial<AllocationProposal>), 'en-US')).toEqual(line);
  });

  it('lists the trades of each side', () => {
    expect(tradeLine(proposal(), 'SELL', 'en-US')).toBe('Sold: 12.5 VTI @ $80.00');
    expect(tradeLine(proposal(), 'BUY', 'en-US')).toBe('Bought: 3 BND @ $80.00 · 3 QQQ @ $80.00');
    expect(tradeLine(proposal({ legs: [] }), 'BUY')).toBeNull();
  });

  it('asks about one proposal without the plural', () => {
    expect(dismissAllQuestion(1)).toMatch(/^Dismiss all 1 proposal\?\n\nThey'll move/);
    expect(dismissAllQuestion(3)).toMatch(/^Dismiss all 3 proposals\?/);
  });
});

describe('inputs sent for a proposal', () => {
  it('lists proposals newest first with their loaded positions', () => {
    const list = [proposal({ idle_start: '2024-01-01' }), proposal({ idle_start: '2024-06-01' }), proposal({ idle_start: '' })];
    expect(proposalsNewestFirst(list).map((e) => e.index)).toEqual([1, 0, 2]);
  });

  it('confirms the dialog legs with roles, typed amounts and null for empty notes', () => {
    const draft = openDraft([proposal()], 0)!;
    expect(draft.legs.map((l) => l.amount_attributed)).toEqual([1000, 500, 300]);
    draft.legs[2]!.amount_attributed = parseAmount('300.5');
    const input = confirmInput({ ...draft, name: '' });
    expect(input).toEqual({
      account_id: 'Z123',
      name: '',
      notes: null,
      idle_start: '2024-03-01',
      idle_end: '2024-03-05',
      confidence_score: 0.8,
      confidence_factors_json: '{"timing":0.9,"amount_match":0.8,"idle_duration":1,"cleanliness":1}',
      destination_type: 'security',
      legs: [
        { transaction_id: 1, role: 'source', amount_attributed: 1000 },
        { transaction_id: 2, role: 'destination', amount_attributed: 500 },
        { transaction_id: 3, role: 'destination', amount_attributed: 300.5 },
      ],
    });
    expect(confirmInput({ ...draft, notes: 'kept' }).notes).toBe('kept');
  });

  it('dismisses with the sale legs only, the default name and a security type when none is given', () => {
    const input = dismissInput(proposal({ destination_type: '' }));
    expect(input).toMatchObject({ name: 'VTI → BND/QQQ, 2024-03', notes: null, destination_type: 'security' });
    expect(input.legs).toEqual([{ transaction_id: 1, role: 'source', amount_attributed: 999.996 }]);
  });

  it('opens no draft for a position that is gone', () => {
    expect(openDraft([], 0)).toBeNull();
  });
});

describe('stored decisions in the inbox', () => {
  const d = (patch: Partial<AllocationDecision>): AllocationDecision => ({
    id: 7,
    account_id: 'Z',
    name: null,
    notes: null,
    status: 'dismissed',
    destination_type: 'security',
    idle_start: '2024-03-01',
    idle_end: '2024-03-01',
    confidence_score: null,
    confidence_factors_json: null,
    created_at: null,
    confirmed_at: null,
    updated_at: null,
    legs: [{ id: 1, transaction_id: 1, role: 'source', amount_attributed: 1, order_date: '', symbol: 'VTI', action_type: 'SELL', quantity: -1, price: 1, amount: 1 }],
    ...patch,
  });

  it('shows a dismissal without destinations, and the date once when both ends agree', () => {
    expect(dismissalTitle(d({}))).toBe('VTI → (destinations not recorded)');
    expect(dismissalTitle(d({ destination_type: 'cash' }))).toBe('VTI → Cash/MM');
    expect(dismissalDates(d({}))).toBe('2024-03-01 · dismissed');
    expect(dismissalDates(d({ idle_end: '2024-03-09' }))).toBe('2024-03-01 → 2024-03-09 · dismissed');
  });

  it('hides the generated name', () => {
    expect(showsName(d({ name: 'Decision #7' }))).toBe(false);
    expect(showsName(d({ name: 'Trim' }))).toBe(true);
    expect(showsName(d({ name: null }))).toBe(false);
  });
});

describe('attribution bounds', () => {
  // A $4,100 sale and a $2,900 purchase, as the dialog holds them.
  const draftLeg = (action: string, symbol: string, amount: number, attributed: number | null) => ({
    ...leg(action === 'SELL' ? 1 : 2, action, symbol, amount, attributed ?? 0),
    amount_attributed: attributed,
  });
  const sale = (attributed: number | null) => draftLeg('SELL', 'VTI', 4100, attributed);
  const purchase = (attributed: number | null) => draftLeg('BUY', 'VXUS', -2900, attributed);
  const saleText = 'The amount attributed to the VTI sale of 2024-03-01 must be above 0 and at most 4100.00.';
  const purchaseText = 'The amount attributed to the VXUS purchase of 2024-03-01 must be above 0 and at most 2900.00.';

  it.each([
    [29000, 2900, saleText],
    [-0.01, 2900, saleText],
    [4100, -2900, purchaseText],
    [4100, 2900.01, purchaseText],
    [0, 2900, saleText],
    [4100, 0, purchaseText],
    [parseAmount(''), 2900, 'Enter the amount attributed to the VTI sale of 2024-03-01: above 0 and at most 4100.00.'],
    [4100, parseAmount('abc'), 'Enter the amount attributed to the VXUS purchase of 2024-03-01: above 0 and at most 2900.00.'],
    [4100, 2900, null],
    [0.01, 0.01, null],
  ])('attributed %s and a purchase leg of %s: %s', (attributed, purchased, problem) => {
    expect(attributionProblem([sale(attributed), purchase(purchased)])).toBe(problem);
  });
});
