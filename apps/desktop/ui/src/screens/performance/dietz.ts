import { countText, formatSignedDollars, formatSignedPercent, inputNumber } from '../../format';
import type { ModifiedDietzResult } from '../../records';
import { num } from './range';

/** The capital the Dietz return was earned on; none to speak of when the return is 0. */
export function capitalBase(dietz: ModifiedDietzResult): number {
  const r = num(dietz.dietz_return_pct);
  return Math.abs(r) > 0.000001 ? num(dietz.gain_ex_flows) / (r / 100) : 0;
}

export interface DietzCards {
  previewing: boolean;
  returnValue: number;
  returnText: string;
  /** "(+0.50%)" while previewing, else empty. */
  previewDiff: string;
  gain: number;
  gainText: string;
  flowsText: string;
  flowsCaption: string;
  simple: number;
  simpleText: string;
}

/** "+$1,234" for a gain, "−$1,234" for a loss. */
export const gainText = (x: number): string => formatSignedDollars(x, 'en-US');

export function dietzCards(dietz: ModifiedDietzResult, previewReturn: number | null): DietzCards {
  const r = num(dietz.dietz_return_pct);
  const previewing = previewReturn !== null;
  const returnValue = previewReturn ?? r;
  const gain = previewReturn !== null ? (capitalBase(dietz) * previewReturn) / 100 : num(dietz.gain_ex_flows);
  const net = num(dietz.net_external_flows);
  const simple = num(dietz.simple_return_pct);
  return {
    previewing,
    returnValue,
    returnText: formatSignedPercent(returnValue),
    previewDiff: previewReturn !== null ? `(${formatSignedPercent(previewReturn - r)})` : '',
    gain,
    gainText: gainText(gain),
    flowsText: formatSignedDollars(net, 'en-US'),
    flowsCaption: `${countText(dietz.num_flows, 'flow')} in period`,
    simple,
    simpleText: formatSignedPercent(simple),
  };
}

export interface ScrubberBounds {
  min: string;
  max: string;
  minLabel: string;
  maxLabel: string;
}

/** The slider runs five points either side of the actual return. */
export function scrubberBounds(dietz: ModifiedDietzResult): ScrubberBounds {
  const r = num(dietz.dietz_return_pct);
  const min = inputNumber(r - 5, 2);
  const max = inputNumber(r + 5, 2);
  return { min, max, minLabel: `${min}%`, maxLabel: `${r + 5 >= 0 ? '+' : ''}${max}%` };
}

export const upColour = '#15803d';
export const downColour = '#dc2626';
export const signColour = (x: number): string => (x >= 0 ? upColour : downColour);
