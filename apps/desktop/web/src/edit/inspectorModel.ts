// What the object inspector and the text placing panel compute: font labels
// and filters, the letters a font lacks, number fields, and the geometry
// fields, which speak of the page as shown.
import type { Translate } from "../i18n";
import { rotateRect, turnedSize, unrotateRect, type Rect } from "../shared/geometry";
import { readDecimal } from "../shared/numbers";

export type SystemFont = { path: string; name: string; style?: string; cyrillic: boolean };

export const TEXT_SIZES = [8, 10, 12, 14, 18, 24, 36, 48] as const;
export const DEFAULT_TEXT_SIZE = 14;
export const DEFAULT_TEXT_COLOR: [number, number, number] = [20, 20, 20];
export const REPLACEMENT = "\uFFFD";

export function fontLabel(font: SystemFont, t: Translate): string {
  const name = font.style ? `${font.name} ${font.style}` : font.name;
  return font.cyrillic ? name : name + t(" — без кириллицы");
}

const hasCyrillic = (text: string) => /[\u0400-\u04FF]/.test(text);

export function cyrillicFonts(fonts: readonly SystemFont[], text: string): SystemFont[] {
  return hasCyrillic(text) ? fonts.filter((f) => f.cyrillic) : [...fonts];
}

/** The letters of `text` the named font of the document never drew, each once, in order. */
export function missingInFont(
  text: string,
  font: string | undefined,
  repertoire: Readonly<Record<string, string>>,
): string[] {
  if (!font || repertoire[font] === undefined) return [];
  const known = new Set(Array.from(repertoire[font]));
  const missing: string[] = [];
  for (const ch of Array.from(text)) if (!/\s/u.test(ch) && !known.has(ch) && !missing.includes(ch)) missing.push(ch);
  return missing;
}

export const countReplacement = (text: string) => Array.from(text).filter((ch) => ch === REPLACEMENT).length;

/** A number shown rounded to one decimal, without trailing zeros. */
export const formatNumber = (value: number) => String(Math.round(value * 10) / 10);

/**
 * What leaving a number field commits: the typed number (a comma counts as
 * the point), or null when it is not a number, lies below the minimum, or
 * changes the value by less than 0.01.
 */
export function readNumberField(text: string, current: number, min?: number): number | null {
  const value = readDecimal(text);
  if (value === null || (min !== undefined && value < min)) return null;
  return Math.abs(value - current) < 0.01 ? null : value;
}

type Page = { widthPt: number; heightPt: number; rotationDeg: number };

/** A group's box on the page as shown (points, origin lower-left of the shown page). */
export const shownBox = (box: Rect, page: Page): Rect => rotateRect(box, page.rotationDeg, page.widthPt, page.heightPt);

/** A box of the shown page back on the unrotated page, for the wire. */
export function unshownBox(box: Rect, page: Page): Rect {
  const shown = turnedSize({ width: page.widthPt, height: page.heightPt }, page.rotationDeg);
  return unrotateRect(box, page.rotationDeg, shown.width, shown.height);
}
