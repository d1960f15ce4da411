import { describe, expect, it } from 'vitest';
import { flowAmountText, flowNotSavedText, manualFlowArgs, manualFlowProblem } from './cashFlows';

describe('manualFlowArgs', () => {
  const form = { date: '2024-02-01', flowType: 'deposit', amountText: '2500', description: '' };
  it.each([
    ['a withdrawal typed positive', { flowType: 'withdrawal' }, -2500],
    ['a deposit typed negative', { amountText: '-2500' }, 2500],
    ['a withdrawal typed negative', { flowType: 'withdrawal', amountText: '-12.5' }, -12.5],
  ])('%s takes its sign from the type', (_, change, amount) => {
    expect(manualFlowArgs({ ...form, ...change })?.amount).toBe(amount);
  });

  const noAmount = '✗ Flow not saved: enter its amount in dollars, more than 0.';
  const noDate = '✗ Flow not saved: enter the date of the deposit or withdrawal.';
  it.each([
    ['an amount of 0', { amountText: '0' }, noAmount],
    ['an empty amount', { amountText: '' }, noAmount],
    ['an empty date', { date: '' }, noDate],
    ['a date off the calendar', { date: '2026-02-30' }, noDate],
    ['a thirteenth month', { date: '2026-13-01' }, noDate],
    ['a word for a date', { date: 'yesterday' }, noDate],
    ['a type the program does not know', { flowType: 'gift' }, '✗ Flow not saved: choose Deposit or Withdrawal.'],
  ])('sends nothing for %s, and says why', (_, change, why) => {
    expect(manualFlowArgs({ ...form, ...change })).toBeNull();
    expect(manualFlowProblem({ ...form, ...change })).toBe(why);
  });
  it('finds no problem in a form it sends', () => expect(manualFlowProblem(form)).toBeNull());

  it('sends a leap day', () => expect(manualFlowArgs({ ...form, date: '2024-02-29' })?.effectiveDate).toBe('2024-02-29'));

  it('sends an empty description as null', () => {
    expect(manualFlowArgs(form)).toEqual({ effectiveDate: '2024-02-01', amount: 2500, flowType: 'deposit', description: null });
    expect(manualFlowArgs({ ...form, description: 'bonus' })?.description).toBe('bonus');
  });
});

describe('flowAmountText', () => {
  it.each([
    [2500, '+$2,500.00'],
    [-1234.567, '−$1,234.57'],
    [0, '+$0.00'],
  ])('%s reads %s', (amount, text) => expect(flowAmountText(amount)).toBe(text));
});

it.each([
  ['database error: UNIQUE constraint failed: cash_flows.source_fingerprint', '✗ This flow is already recorded (same date, amount and description)'],
  ['disk I/O error', '✗ Flow not saved: disk I/O error'],
])('a flow refused with %j reads %j', (reason, text) => expect(flowNotSavedText(reason)).toBe(text));
