export const textSizes = ['compact', 'standard', 'comfortable'] as const;
export type TextSize = (typeof textSizes)[number];

export const textSizePixels: Record<TextSize, number> = { compact: 14, standard: 16, comfortable: 18 };

export function isTextSize(value: string): value is TextSize {
  return (textSizes as readonly string[]).includes(value);
}

export function capitalize(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function textSizeStatusText(size: TextSize): string {
  return `Text size set to ${capitalize(size)}.`;
}
