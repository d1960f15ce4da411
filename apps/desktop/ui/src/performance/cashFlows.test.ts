import { describe, expect, it } from 'vitest';
import { flowAmountText, flowNotSavedText, manualFlowArgs } from './cashFlows';

describe('manualFlowArgs', () => {
  const form = { date: '2024-02-01', flowType: 'deposit', amountText: '2500', description: '' };
  it.each([
    ['a withdrawal typed positive', { flowType: 'withdrawal' }, -2500],
    ['a deposit typed negative', { amountText: '-2500' }, 2500],
    ['a withdrawal typed negative', { flowType: 'withdrawal', amountText: '-12.5' }, -12.5],
  ])('%s takes its sign from the type', (_, change, amount) => {
    expect(manualFlowArgs({ ...form, ...change })?.amount).toBe(amount);
  });

  it.each([
    ['an amount of 0', { amountText: '0' }],
    ['an empty amount', { amountText: '' }],
    ['an empty date', { date: '' }],
    ['a date off the calendar', { date: '2026-02-30' }],
    ['a thirteenth month', { date: '2026-13-01' }],
    ['a word for a date', { date: 'yesterday' }],
    ['a type the program does not know', { flowType: 'gift' }],
  ])('sends nothing for %s', (_, change) => expect(manualFlowArgs({ ...form, ...change })).toBeNull());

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
