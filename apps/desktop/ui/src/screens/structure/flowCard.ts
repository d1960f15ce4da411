import { formatDollars, formatPercent, formatSignedDollars } from '../../format';
import type { FlowRecord, PeriodRecord } from './flow';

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

/** The rows of the period card, every amount in whole dollars; small cash flows (within $100) are left out. */
export function periodCardRows(r: FlowRecord, locale?: string): CardRow[] {
  const rows: CardRow[] = [{ label: 'Start', text: formatDollars(r.startValue, locale), color: ink }];
  if (r.netBuys > 0) rows.push({ label: 'Net Buys', text: formatSignedDollars(r.netBuys, locale), color: signColor(1) });
  if (r.netSells > 0) rows.push({ label: 'Net Sells', text: formatSignedDollars(-r.netSells, locale), color: signColor(-1) });
  if (Math.abs(r.cashFlow) > 100) rows.push({ label: 'Cash Flow', text: formatSignedDollars(r.cashFlow, locale), color: signColor(r.cashFlow) });
  const impact =
    r.startValue !== 0
      ? `${r.marketImpact > 0 ? '+' : ''}${formatPercent((r.marketImpact / r.startValue) * 100)}`
      : formatSignedDollars(r.marketImpact, locale);
  rows.push({ label: 'Market Impact', text: impact, color: signColor(r.marketImpact), estimated: true });
  return rows;
}

/** Left edge and top of a fixed card beside the pointer, kept inside the window. */
export function cardPosition(x: number, y: number, innerWidth: number): { left: number; top: number } {
  return { left: Math.min(x + 14, innerWidth - 320), top: Math.max(y - 60, 8) };
}

/** The card's title: the sleeve's name, or all sleeves for the period's background. */
export const periodCardTitle = (sleeveName: string | null): string => sleeveName ?? 'All Sleeves';

/** The figures of the sleeve named (or of all sleeves), none when the sleeve has none in the period. */
export function periodFigures(period: PeriodRecord, sleeveName: string | null): (FlowRecord & { isNew?: boolean }) | undefined {
  return sleeveName === null ? period.portfolio : period.sleeves[sleeveName];
}

/** The whole card in one sentence, for a screen reader. */
export function periodCardText(sleeveName: string | null, range: string, r: FlowRecord, isNew: boolean, locale?: string): string {
  const rows = periodCardRows(r, locale).map((row) => `${row.label}${row.estimated ? ' (est.)' : ''} ${row.text}`);
  const title = `${periodCardTitle(sleeveName)}${isNew ? ' (New sleeve)' : ''}`;
  return `${title}, ${range}: ${[...rows, `End ${formatDollars(r.endValue, locale)}`].join(', ')}.`;
}
