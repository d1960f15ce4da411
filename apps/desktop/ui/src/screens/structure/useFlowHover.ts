import { useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { FlowNode } from './flow';

export interface Hover {
  interval: number | null;
  zoneSleeve: string | null;
  highlighted: string | null;
  x: number;
  y: number;
  node: FlowNode | null;
  /** A sleeve stepped to by the keyboard, which the status line reads out. */
  stepped: boolean;
}

export const noHover: Hover = { interval: null, zoneSleeve: null, highlighted: null, x: 0, y: 0, node: null, stepped: false };

/**
 * What the pointer or the keyboard points at on the flow diagram: a node, a
 * period between two columns, a sleeve's zone in it, and where its card goes.
 */
export function useFlowHover() {
  const [hover, setHover] = useState<Hover>(noHover);
  const move = (e: MouseEvent) => setHover((h) => ({ ...h, x: e.clientX, y: e.clientY }));
  const leave = () => setHover(noHover);
  // A period's button shows its card beside it; up and down step through its sleeves.
  const focusPeriod = (el: HTMLElement, interval: number, zoneSleeve: string | null, stepped = false) => {
    const box = el.getBoundingClientRect();
    setHover({ ...noHover, interval, zoneSleeve, highlighted: zoneSleeve, x: box.left + box.width / 2, y: box.top + 60, stepped });
  };
  const stepSleeve = (e: KeyboardEvent<HTMLButtonElement>, interval: number, names: readonly (string | null)[]) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const at = names.indexOf(hover.interval === interval ? hover.zoneSleeve : null);
    const next = names[(at + (e.key === 'ArrowDown' ? 1 : names.length - 1)) % names.length] ?? null;
    focusPeriod(e.currentTarget, interval, next, true);
  };
  return { hover, setHover, move, leave, focusPeriod, stepSleeve };
}
