import type { ArgsOf } from '../commands';
import type { CashFlow } from '../records';
import { formatMoney } from '../format';

export interface ManualFlowForm {
  date: string;
  flowType: string;
  amountText: string;
  description: string;
}

/**
 * The arguments of a manual flow, or null when the form is not usable. The
 * type gives the sign, whatever sign was typed.
 */
export function manualFlowArgs(form: ManualFlowForm): ArgsOf<'add_manual_cash_flow'> | null {
  const amount = Number.parseFloat(form.amountText);
  if (form.date === '' || Number.isNaN(amount) || amount === 0) return null;
  const magnitude = Math.abs(amount);
  return {
    effectiveDate: form.date,
    amount: form.flowType === 'withdrawal' ? -magnitude : magnitude,
    flowType: form.flowType,
    description: form.description === '' ? null : form.description,
  };
}

export function flowAmountText(amount: number | null): string {
  const a = amount ?? 0;
  return formatMoney(a, { cents: true, signed: true, locale: 'en-US' });
}

/**
 * What to say after a flow was stored: nothing when the list shows it; when
 * it falls outside the range's snapshots the list leaves it out, so say so.
 */
export function unlistedFlowMessage(added: Pick<CashFlow, 'id' | 'effective_date'>, listed: readonly Pick<CashFlow, 'id'>[]): string {
  if (listed.some((f) => f.id === added.id)) return '';
  return `✓ Flow saved for ${added.effective_date}. It lies outside this range's snapshots, so it is not listed or counted here.`;
}
