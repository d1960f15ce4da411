// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { cashLikeTest, categoryBreakdown, splitCapital } from '../../categories/groupings';
import { accountRow, holdingRow } from '../../../test/holdingFixture';
import { CategoriesScreen } from './CategoriesScreen';

afterEach(cleanup);

it('counts symbols, and names them so, in the total card, the breakdown and both lists; the breakdown adds up with the pending line', () => {
  // Four symbols in five positions: VTI in two accounts.
  const holdings = [
    holdingRow({ symbol: 'VTI', category: 'U.S. Equity', totalValue: 6000, rows: [accountRow('Brokerage', 4000), accountRow('Roth IRA', 2000)] }),
    holdingRow({ symbol: 'VOO', category: 'U.S. Equity', totalValue: 3000, rows: [accountRow('Brokerage', 3000)] }),
    holdingRow({ symbol: 'SCHB', category: 'U.S. Equity', totalValue: 1000, rows: [accountRow('Brokerage', 1000)] }),
    holdingRow({ symbol: 'SPAXX**', category: 'Money Market', totalValue: 8300, rows: [accountRow('Brokerage', 8300)] }),
  ];
  const capital = splitCapital(holdings, cashLikeTest([{ symbol: 'SPAXX**', keyword_match: true, user_included: false }]), -250);
  const { container } = render(<CategoriesScreen capital={capital} breakdown={categoryBreakdown(holdings, -250)} />);
  const notes = [...container.querySelectorAll('.summary-card-note')].map((n) => n.textContent);
  // 10,000 - 250 in the market and 8,300 ballast of 18,050.
  expect(notes).toEqual(['4 symbols in total', '54.0% of total', '46.0% of total', '3 symbols · 55.4%', '1 symbol · 46.0%', 'Not yet settled · −1.4%']);
  expect([...container.querySelectorAll('h3')].map((h) => h.textContent)).toEqual([
    'Categories',
    'In Market Holdings (3 symbols)',
    'Ballast Holdings (1 symbol)',
  ]);
  // The pending line closes the in-market list as a row of its own.
  const inMarket = [...container.querySelectorAll('section')][1];
  expect([...(inMarket?.querySelectorAll('tbody tr') ?? [])].map((r) => r.firstElementChild?.textContent)).toEqual([
    'VTI',
    'VOO',
    'SCHB',
    'Pending Activity',
  ]);
});

it('draws a long list only as far as it is in view, the pending line still closing it', () => {
  const holdings = Array.from({ length: 200 }, (_, i) =>
    holdingRow({ symbol: `S${i}`, category: 'U.S. Equity', totalValue: 1000 + i, rows: [accountRow('Brokerage', 1000 + i)] }),
  );
  const capital = splitCapital(holdings, cashLikeTest([]), -250);
  const { container } = render(<CategoriesScreen capital={capital} breakdown={categoryBreakdown(holdings)} />);
  const inMarket = [...container.querySelectorAll('section')][1];
  const firsts = [...(inMarket?.querySelectorAll('tbody tr') ?? [])].map((r) => r.firstElementChild?.textContent ?? '');
  const drawn = firsts.filter((t) => t.startsWith('S'));
  expect(drawn.length).toBeGreaterThan(10);
  expect(drawn.length).toBeLessThan(100);
  expect(firsts.at(-1)).toBe('Pending Activity');
  expect(inMarket?.querySelector('h3')?.textContent).toBe('In Market Holdings (200 symbols)');
});
