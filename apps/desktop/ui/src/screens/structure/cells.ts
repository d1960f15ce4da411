import { changeArrow, formatSignedDollars, formatSignedPercent, unknownGain } from '../../format';
import { gainClass } from '../../portfolio';
import type { RangeReturn } from './sleeveRange';

export interface GainCell {
  main: string;
  dollars: string;
  className: string;
}

const tone = (x: number) => gainClass(formatSignedDollars(x >= 0 ? 1 : -1));

/** A gain that is not known: no arrow, no tone. */
const unknownGainCell: GainCell = { main: unknownGain, dollars: '', className: '' };

/** All-time gain of a sleeve (or of every sleeved holding). */
export function allTimeGainCell(gain: number | null, percent: number, locale?: string): GainCell {
  if (gain === null) return unknownGainCell;
  return { main: `${changeArrow(gain)} ${formatSignedPercent(percent)}`, dollars: formatSignedDollars(gain, locale), className: tone(gain) };
}

/** A holding row's gain: the percent only when the holding has one. */
export function holdingGainCell(gain: number | null, percent: number | null, locale?: string): GainCell {
  if (gain === null) return unknownGainCell;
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
