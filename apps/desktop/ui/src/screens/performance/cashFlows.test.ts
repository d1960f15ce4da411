import { describe, expect, it } from 'vitest';
import { flowAmountText, manualFlowArgs, manualFlowProblem } from './cashFlows';

describe('manualFlowArgs', () => {
  const form = { date: '2024-02-01', flowType: 'deposit', amountText: '2500', description: '' };
  it.each([
    ['a withdrawal typed positive', { flowType: 'withdrawal' }, -2500],
    ['a withdrawal typed negative', { flowType: 'withdrawal', amountText: '-12.5' }, -12.5],
    ['a withdrawal typed with thousands separators', { flowType: 'withdrawal', amountText: '1,500.25' }, -1500.25],
  ])('%s is stored negative', (_, change, amount) => {
    expect(manualFlowArgs({ ...form, ...change })?.amount).toBe(amount);
  });

  const noAmount = { field: 'amount', text: 'Enter its amount in dollars, more than 0.' };
  const tooLarge = { field: 'amount', text: 'Enter an amount below $1,000,000,000: a larger one is surely a slip of the keys.' };
  const noDate = { field: 'date', text: 'Enter the date of the deposit or withdrawal.' };
  const outOfYears = { field: 'date', text: 'Enter a year from 1900 to 2100.' };
  it.each([
    ['an amount of 0', { amountText: '0' }, noAmount],
    ['an empty amount', { amountText: '' }, noAmount],
    ['a deposit typed negative', { amountText: '-1500' }, { field: 'amount', text: expect.stringMatching(/^A deposit adds money: .*minus sign, or choose Withdrawal\.$/) }],
    ['an amount beyond any deposit', { amountText: '1e300' }, tooLarge],
    ['a grouped amount beyond any deposit', { amountText: '99,999,999,999,999,999,999' }, tooLarge],
    ['a billion to the dollar', { amountText: '1000000000' }, tooLarge],
    ['a text that is no amount', { amountText: '12abc' }, noAmount],
    ['an empty date', { date: '' }, noDate],
    ['a date off the calendar', { date: '2026-02-30' }, noDate],
    ['a thirteenth month', { date: '2026-13-01' }, noDate],
    ['a word for a date', { date: 'yesterday' }, noDate],
    ['a year before 1900', { date: '1899-12-31' }, outOfYears],
    ['a year after 2100', { date: '2101-01-01' }, outOfYears],
    ['a year typed short', { date: '0002-01-01' }, outOfYears],
    ['a type the program does not know', { flowType: 'gift' }, { field: 'flowType', text: 'Choose Deposit or Withdrawal.' }],
  ])('sends nothing for %s, and says why at its field', (_, change, why) => {
    expect(manualFlowArgs({ ...form, ...change })).toBeNull();
    expect(manualFlowProblem({ ...form, ...change })).toEqual(why);
  });
  it.each(['1900-01-01', '2100-12-31'])('sends the first and last day of the years it takes: %s', (date) =>
    expect(manualFlowArgs({ ...form, date })?.effectiveDate).toBe(date),
  );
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
