// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { PortfolioSwitcher } from './PortfolioSwitcher';

afterEach(cleanup);

it('keeps the focus on the item the keys moved to when the page draws the open menu again', () => {
  // The page hands down new callbacks each time it draws.
  const switcher = () => <PortfolioSwitcher dataSource="Demo" open onToggle={() => {}} onClose={() => {}} onChoose={() => {}} />;
  const { getByRole, rerender } = render(switcher());
  expect(document.activeElement).toBe(getByRole('menuitem', { name: /Demo Portfolio/ }));
  fireEvent.keyDown(getByRole('menu'), { key: 'ArrowDown' });
  const mine = getByRole('menuitem', { name: /My Portfolio/ });
  expect(document.activeElement).toBe(mine);
  rerender(switcher());
  expect(document.activeElement).toBe(mine);
});
