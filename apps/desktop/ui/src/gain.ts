export interface BasisAdjustedGain {
  dollar: number;
  basis: number;
  percent: number | null;
}

/** The gain between two dates, over the larger of the two cost bases: shared by sleeves and snapshot comparisons. */
export function basisAdjustedGain(startValue: number, startGain: number, endValue: number, endGain: number): BasisAdjustedGain {
  const dollar = endGain - startGain;
  const basis = Math.max(startValue - startGain, endValue - endGain);
  return { dollar, basis, percent: basis > 0 ? (dollar / basis) * 100 : null };
}
