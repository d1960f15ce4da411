import { useState } from 'react';
import type { Session } from '../session';
import { CashLikeScreen, type PickerState } from './CashLikeScreen';
import { useCashLikeEdits } from './useCashLikeEdits';

/** Cash-like's picker and its writes: a holding counted as cash-like, or no longer. */
export function useCashLikeScreen(session: Session) {
  const [picker, setPicker] = useState<PickerState>({ open: false, search: '', highlight: 0 });
  const edits = useCashLikeEdits(session.dataSource, session.showActionDialog, session.announcer.announce);
  return { picker, setPicker, edits };
}

export type CashLikeState = ReturnType<typeof useCashLikeScreen>;

export function renderCashLike({ picker, setPicker, edits }: CashLikeState, session: Session) {
  return (
    <CashLikeScreen
      holdings={session.listed.holdings}
      cashLike={session.lists.cashLikeHoldings}
      picker={picker}
      onPicker={setPicker}
      onAdd={edits.addInclusion}
      onRemove={edits.removeInclusion}
    />
  );
}
