// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import type { AllocationProposal } from '../../decisionRecords';
import type { DecisionsState } from './useDecisions';
import { ProposalInbox } from './ProposalInbox';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// Loaded oldest first, so the screen's newest-first order reverses the list.
const proposals = Array.from(
  { length: 200 },
  (_, i) =>
    ({
      account_id: 'Z1',
      source_symbols: [`S${i}`],
      destination_symbols: ['BND'],
      destination_type: 'security',
      idle_start: `2020-01-01T00:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`,
      idle_end: null,
      idle_days: 3,
      total_proceeds: 1000,
      total_redeployed: 900,
      leftover_cash: null,
      confidence_score: 0.8,
      confidence_factors: { timing: 1, amount_match: 1, idle_duration: 1, cleanliness: 1 },
      rationale: 'r',
      legs: [{ transaction_id: i, action_type: 'SELL', symbol: `S${i}`, quantity: 1, price: 1, amount: 1, order_date: '2020-01-01' }],
    }) as unknown as AllocationProposal,
);

it('draws a window of the proposal cards, newest first, and each card confirms its own proposal', () => {
  let boxTop = 0;
  vi.spyOn(HTMLDivElement.prototype, 'getBoundingClientRect').mockImplementation(() => new DOMRect(0, boxTop, 800, 0));
  const openConfirm = vi.fn();
  const state = { proposals, decisions: [], valuations: {}, loading: false, error: null, inboxTab: 'proposed', openConfirm } as unknown as DecisionsState;
  const { container } = render(<ProposalInbox state={state} confirmed={[]} aliases={{}} onConfigureLabel={() => {}} readOnly={false} onReadOnly={() => {}} announce={() => {}} />);
  const titles = () => [...container.querySelectorAll('.proposal-card__head strong')].map((t) => t.textContent);

  expect(titles().length).toBeLessThan(12);
  expect(titles()[0]).toBe('S199 → BND');

  boxTop = -100 * 210;
  act(() => {
    window.dispatchEvent(new Event('scroll'));
  });
  const shown = titles();
  expect(shown.length).toBeLessThan(12);
  const first = Number(shown[0]?.replace(/^S(\d+).*/, '$1'));
  expect(shown).toEqual(shown.map((_, k) => `S${first - k} → BND`));

  const card = container.querySelectorAll('.proposal-card')[2] as HTMLElement;
  fireEvent.click(card.querySelector('button.zarn-btn--accent') as HTMLElement);
  expect(openConfirm).toHaveBeenCalledWith(first - 2);
});

it('refuses Dismiss all on the demo before its question', () => {
  const dismissAll = vi.fn();
  const onReadOnly = vi.fn();
  const state = { proposals: proposals.slice(0, 2), decisions: [], valuations: {}, loading: false, error: null, inboxTab: 'proposed', dismissAll } as unknown as DecisionsState;
  const { getByRole } = render(<ProposalInbox state={state} confirmed={[]} aliases={{}} onConfigureLabel={() => {}} readOnly onReadOnly={onReadOnly} announce={() => {}} />);
  fireEvent.click(getByRole('button', { name: 'Dismiss all' }));
  expect(onReadOnly).toHaveBeenCalledTimes(1);
  expect(dismissAll).not.toHaveBeenCalled();
});
