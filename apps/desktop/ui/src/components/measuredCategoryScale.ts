import { CategoryScale, type CategoryScaleOptions } from 'chart.js';

declare module 'chart.js' {
  interface CartesianScaleTypeRegistry {
    measuredCategory: { options: CategoryScaleOptions };
  }
}

/** What Chart.js's scales have and its types leave out. */
interface ScaleInternals {
  _longestTextCache: object;
  _resolveTickFontOptions(index: number): object;
}

const category = CategoryScale.prototype as unknown as ScaleInternals;

/** Chart.js's measurements of label texts, by font: shared by every axis of this type. */
const labelWidths: Record<string, unknown> = {};

function forgetLabelWidths() {
  for (const font of Object.keys(labelWidths)) delete labelWidths[font];
}

/** Whether an axis's tick font can differ from tick to tick: a function, or a font with one in it. */
function variesByTick(font: unknown): boolean {
  if (typeof font === 'function') return true;
  return typeof font === 'object' && font !== null && Object.values(font).some((part) => typeof part === 'function');
}

/**
 * A category axis for long lists of labels (the Performance chart has one a
 * day: 10,950 at thirty years). Chart.js sizes every label on each of its
 * layout passes to choose which to show, resolving the tick font and
 * measuring the text each time, in every new chart anew. Here a plain tick
 * font is resolved once a pass (a scriptable one still for every tick) and a
 * label's width is kept for the page, until a font loads: the same figures,
 * so the same labels are shown. Both lean on Chart.js members its types leave
 * out; measuredCategoryScale.test.ts fails when an update renames them.
 */
export class MeasuredCategoryScale extends CategoryScale {
  static override id = 'measuredCategory';
  private tickFont: object | undefined;
  private oneTickFont = false;

  constructor(cfg: ConstructorParameters<typeof CategoryScale>[0]) {
    super(cfg);
    (this as unknown as ScaleInternals)._longestTextCache = labelWidths;
  }

  override beforeUpdate() {
    this.tickFont = undefined;
    this.oneTickFont = !variesByTick(this.chart.config.options?.scales?.[this.id]?.ticks?.font);
    super.beforeUpdate();
  }

  protected _resolveTickFontOptions(index: number): object {
    if (!this.oneTickFont) return category._resolveTickFontOptions.call(this, index);
    this.tickFont ??= category._resolveTickFontOptions.call(this, index);
    return this.tickFont;
  }
}

/** A width measured before a font arrived is not the width drawn after. */
export function keepLabelWidthsUntilAFontLoads() {
  document.fonts?.addEventListener('loadingdone', forgetLabelWidths);
}
