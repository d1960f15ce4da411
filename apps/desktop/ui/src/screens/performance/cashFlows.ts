import type { ArgsOf } from '../../commands';
import { formatMoney } from '../../format';
import type { CashFlow } from '../../records';

export interface ManualFlowForm {
  date: string;
  flowType: string;
  amountText: string;
  description: string;
}

/** The flow types the back end stores. */
const flowTypes: readonly string[] = ['deposit', 'withdrawal'];

/** Whether a text is a real calendar date written YYYY-MM-DD. */
function isCalendarDate(text: string): boolean {
  const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (parts === null) return false;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/**
 * The arguments of a manual flow, or null when the form is not usable. The
 * type gives the sign, whatever sign was typed.
 */
export function manualFlowArgs(form: ManualFlowForm): ArgsOf<'add_manual_cash_flow'> | null {
  const amount = Number.parseFloat(form.amountText);
  if (!isCalendarDate(form.date) || !flowTypes.includes(form.flowType)) return null;
  if (Number.isNaN(amount) || amount === 0) return null;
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

// The database's refusal of a second flow with the same identifying text.
const duplicateFlow = 'UNIQUE constraint failed: cash_flows.source_fingerprint';

/** What to say when a flow was not stored, in the user's words where the cause is known. */
/** Why the form cannot be saved as it stands, in the words of its fields; null when it can. */
export function manualFlowProblem(form: ManualFlowForm): string | null {
  if (!isCalendarDate(form.date)) return '✗ Flow not saved: enter the date of the deposit or withdrawal.';
  const amount = Number.parseFloat(form.amountText);
  if (Number.isNaN(amount) || amount === 0) return '✗ Flow not saved: enter its amount in dollars, more than 0.';
  return flowTypes.includes(form.flowType) ? null : '✗ Flow not saved: choose Deposit or Withdrawal.';
}

export function flowNotSavedText(reason: string): string {
  if (reason.includes(duplicateFlow)) return '✗ This flow is already recorded (same date, amount and description)';
  return `✗ Flow not saved: ${reason}`;
}

/**
 * What to say after a flow was stored: nothing when the list shows it; when
 * it falls outside the range's snapshots the list leaves it out, so say so.
 */
export function unlistedFlowMessage(added: Pick<CashFlow, 'id' | 'effective_date'>, listed: readonly Pick<CashFlow, 'id'>[]): string {
  if (listed.some((f) => f.id === added.id)) return '';
  return `✓ Flow saved for ${added.effective_date}. It lies outside this range's snapshots, so it is not listed or counted here.`;
}
