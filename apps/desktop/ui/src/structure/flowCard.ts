import { formatMoneyMagnitude, formatPercent, formatSignedCompact } from '../format';
import type { FlowRecord } from './flow';

export interface CardRow {
  label: string;
  text: string;
  color: string;
  estimated?: boolean;
}

const ink = '#0F172A';

function signColor(x: number): string {
  if (x > 0) return '#15803d';
  if (x < 0) return '#b91c1c';
  return ink;
}

/** The rows of the period card; small cash flows (within $100) are left out. */
export function periodCardRows(r: FlowRecord, locale?: string): CardRow[] {
  const rows: CardRow[] = [{ label: 'Start', text: formatMoneyMagnitude(r.startValue, locale), color: ink }];
  if (r.netBuys > 0) rows.push({ label: 'Net Buys', text: formatSignedCompact(r.netBuys), color: signColor(1) });
  if (r.netSells > 0) rows.push({ label: 'Net Sells', text: formatSignedCompact(-r.netSells), color: signColor(-1) });
  if (Math.abs(r.cashFlow) > 100) rows.push({ label: 'Cash Flow', text: formatSignedCompact(r.cashFlow), color: signColor(r.cashFlow) });
  const impact =
    r.startValue !== 0
      ? `${r.marketImpact > 0 ? '+' : ''}${formatPercent((r.marketImpact / r.startValue) * 100)}`
      : formatSignedCompact(r.marketImpact);
  rows.push({ label: 'Market Impact', text: impact, color: signColor(r.marketImpact), estimated: true });
  return rows;
}

/** Left edge and top of a fixed card beside the pointer, kept inside the window. */
export function cardPosition(x: number, y: number, innerWidth: number): { left: number; top: number } {
  return { left: Math.min(x + 14, innerWidth - 320), top: Math.max(y - 60, 8) };
}
