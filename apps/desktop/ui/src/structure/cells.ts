import { changeArrow, formatSignedDollars, formatSignedPercent } from '../format';
import { gainClass } from '../portfolio';
import type { RangeReturn } from './sleeveRange';

export interface GainCell {
  main: string;
  dollars: string;
  className: string;
}

const tone = (x: number) => gainClass(formatSignedDollars(x >= 0 ? 1 : -1));

/** All-time gain of a sleeve (or of every sleeved holding). */
export function allTimeGainCell(gain: number, percent: number, locale?: string): GainCell {
  return { main: `${changeArrow(gain)} ${formatSignedPercent(percent)}`, dollars: formatSignedDollars(gain, locale), className: tone(gain) };
}

/** A holding row's gain: the percent only when the holding has one. */
export function holdingGainCell(gain: number, percent: number | null, locale?: string): GainCell {
  const main = percent == null ? changeArrow(gain) : `${changeArrow(gain)} ${formatSignedPercent(percent)}`;
  return { main, dollars: formatSignedDollars(gain, locale), className: tone(gain) };
}

/** Cost-basis return over the chosen range; null when there is nothing to show ("—"). */
export function rangeReturnCell(r: RangeReturn | null, locale?: string): GainCell | null {
  if (!r || r.percent === null) return null;
  return {
    main: `${changeArrow(r.dollar)} ${formatSignedPercent(r.percent)}${r.isApproximate ? '~' : ''}`,
    dollars: formatSignedDollars(r.dollar, locale),
    className: tone(r.dollar),
  };
}
