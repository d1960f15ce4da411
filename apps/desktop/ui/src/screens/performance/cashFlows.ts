import type { ArgsOf } from '../../commands';
import { formatMoney, formatYear } from '../../format';
import type { CashFlow, ModifiedDietzResult } from '../../records';

export interface ManualFlowForm {
  date: string;
  flowType: string;
  amountText: string;
  description: string;
}

/** The flow types the back end stores. */
const flowTypes: readonly string[] = ['deposit', 'withdrawal'];

const firstYear = 1900;
const lastYear = 2100;

/** Whether a text is a real calendar date written YYYY-MM-DD. */
function isCalendarDate(text: string): boolean {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (parts === null) return false;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/** A field of the form, and why it cannot be saved as it stands. */
export interface FlowProblem {
  field: 'date' | 'flowType' | 'amount';
  text: string;
}

/** Why the form cannot be saved as it stands, said at the field it is about; null when it can. */
export function manualFlowProblem(form: ManualFlowForm): FlowProblem | null {
  const year = Number(/^(\d{4})-/.exec(form.date)?.[1] ?? NaN);
  if (year < firstYear || year > lastYear) return { field: 'date', text: `Enter a year from ${formatYear(firstYear)} to ${formatYear(lastYear)}.` };
  if (!isCalendarDate(form.date)) return { field: 'date', text: 'Enter the date of the deposit or withdrawal.' };
  if (!flowTypes.includes(form.flowType)) return { field: 'flowType', text: 'Choose Deposit or Withdrawal.' };
  const amount = Number.parseFloat(form.amountText);
  if (!Number.isFinite(amount) || amount === 0) return { field: 'amount', text: 'Enter its amount in dollars, more than 0.' };
  // A minus sign on a withdrawal says what the type says; on a deposit it contradicts it.
  if (amount < 0 && form.flowType === 'deposit')
    return { field: 'amount', text: 'A deposit adds money: enter the amount without a minus sign, or choose Withdrawal.' };
  return null;
}

/** The arguments of a manual flow, or null when the form has a problem. A withdrawal is stored negative. */
export function manualFlowArgs(form: ManualFlowForm): ArgsOf<'add_manual_cash_flow'> | null {
  if (manualFlowProblem(form) !== null) return null;
  const magnitude = Math.abs(Number.parseFloat(form.amountText));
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
 * What to say after a flow was stored: nothing when the list shows it (it is
 * dated after the range's first snapshot and up to its last); else the list
 * leaves it out, so say so.
 */
export function unlistedFlowMessage(added: Pick<CashFlow, 'effective_date'>, range: Pick<ModifiedDietzResult, 'start_date' | 'end_date'> | null): string {
  if (range && added.effective_date > range.start_date && added.effective_date <= range.end_date) return '';
  return `✓ Flow saved for ${added.effective_date}. It lies outside this range's snapshots, so it is not listed or counted here.`;
}
