// What the object inspector and the text placing panel compute: font labels
// and filters, the letters a font lacks, number fields, and the geometry
// fields, which speak of the page as shown.
import type { Translate } from "../i18n";
import { rotateRect, turnedSize, unrotateRect, type Rect } from "../shared/geometry";
import { readDecimal } from "../shared/numbers";

/** `latin` absent: not known, taken as covered. */
export type SystemFont = { path: string; name: string; style?: string; cyrillic: boolean; latin?: boolean };

export const TEXT_SIZES = [8, 10, 12, 14, 18, 24, 36, 48] as const;
export const DEFAULT_TEXT_SIZE = 14;
export const DEFAULT_TEXT_COLOR: [number, number, number] = [20, 20, 20];
export const REPLACEMENT = "\uFFFD";

/** A font's name and style, tagged by the alphabets its character map lacks. */
export function fontLabel(font: SystemFont, t: Translate): string {
  const name = font.style ? `${font.name} ${font.style}` : font.name;
  const latin = font.latin !== false;
  if (font.cyrillic && latin) return name;
  if (latin) return name + t(" — без кириллицы");
  if (font.cyrillic) return name + t(" — без латиницы");
  return name + t(" — ни латиницы, ни кириллицы");
}

/** Whether a character is a Cyrillic letter (U+0400 to U+04FF). */
export const isCyrillic = (ch: string) => /[\u0400-\u04FF]/.test(ch);
const hasCyrillic = (text: string) => /[\u0400-\u04FF]/.test(text);

/** The fonts that can write the text's alphabets: Cyrillic letters need Cyrillic, Latin letters Latin. */
export function cyrillicFonts(fonts: readonly SystemFont[], text: string): SystemFont[] {
  const cyrillic = hasCyrillic(text);
  const latin = /[A-Za-z]/.test(text);
  return fonts.filter((f) => (!cyrillic || f.cyrillic) && (!latin || f.latin !== false));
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
