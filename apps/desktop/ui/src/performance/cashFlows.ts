import type { ArgsOf } from '../records';
import { groupedNumber } from '../format';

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
  return `${a >= 0 ? '+' : ''}$${groupedNumber(Math.abs(a), 2, 'en-US')}`;
}
