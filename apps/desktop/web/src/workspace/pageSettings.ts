// The three page-wide settings of Pages mode: page numbers, crop margins and
// the watermark; their defaults, the number text and place, the crop's
// remainder, and their wire forms (whole numbers where the backend wants
// integers, ranges clamped to the pages of one output file).
import type { Crop, NumberPlace, Numbering, Rgb } from "../engine/editPlan";

/**
 * The number formats offered, in the interface's language: the number is
 * printed in the document, so "Page 1 of 117" is worded as the person reads
 * the interface (the embedded font draws Cyrillic as well as Latin).
 */
export function numberFormats(lang: "ru" | "en"): readonly string[] {
  return ["{n}", "- {n} -", "{n} / {всего}", lang === "en" ? "Page {n} of {всего}" : "Стр. {n} из {всего}"];
}

export const NUMBER_PLACES: readonly NumberPlace[] = [
  "topLeft",
  "topCenter",
  "topRight",
  "bottomLeft",
  "bottomCenter",
  "bottomRight",
];

export function defaultNumbering(pageCount: number): Numbering {
  return {
    place: "bottomCenter",
    format: "{n}",
    start: 1,
    from: 0,
    to: Math.max(0, pageCount - 1),
    sizePt: 10,
    marginPt: 24,
    color: [0, 0, 0],
  };
}

/** The number text of a plan position, or null outside from..to. */
export function formatPageNumber(numbering: Numbering, position: number): string | null {
  if (position < numbering.from || position > numbering.to) return null;
  const n = numbering.start + (position - numbering.from);
  const total = numbering.start + (numbering.to - numbering.from);
  return numbering.format.split("{n}").join(String(n)).split("{всего}").join(String(total));
}

/** Where the number stands on a shown page, fractions from the lower-left corner. */
export function numberPosition(
  numbering: Pick<Numbering, "place" | "marginPt" | "sizePt">,
  width: number,
  height: number,
): { x: number; y: number; align: "left" | "center" | "right" } {
  const { place, marginPt, sizePt } = numbering;
  const y = place.startsWith("top") ? 1 - (marginPt + sizePt) / height : marginPt / height;
  if (place.endsWith("Left")) return { x: marginPt / width, y, align: "left" };
  if (place.endsWith("Right")) return { x: 1 - marginPt / width, y, align: "right" };
  return { x: 0.5, y, align: "center" };
}

export function defaultCrop(pageCount: number): Crop {
  return { left: 0, right: 0, top: 0, bottom: 0, byContent: false, from: 0, to: Math.max(0, pageCount - 1) };
}

export function cropRemainder(crop: Crop): { width: number; height: number } {
  return { width: Math.max(0, 1 - crop.left - crop.right), height: Math.max(0, 1 - crop.top - crop.bottom) };
}

export function cropLeavesPage(crop: Crop): boolean {
  const rest = cropRemainder(crop);
  return rest.width > 0.02 && rest.height > 0.02;
}

export function isEmptyCrop(crop: Crop | null): boolean {
  if (!crop) return true;
  return !crop.byContent && crop.left <= 0 && crop.right <= 0 && crop.top <= 0 && crop.bottom <= 0;
}

export type WatermarkSettings = { text: string; width: number; angle: number; opacity: number; color: Rgb };

/** The applied watermark: its settings and the picture made for them. */
export type Watermark = WatermarkSettings & { signature: number };

export const DEFAULT_WATERMARK: WatermarkSettings = {
  text: "Копия",
  width: 0.7,
  angle: 30,
  opacity: 0.18,
  color: [40, 40, 40],
};

export const WATERMARK_READY_TEXTS: readonly string[] = ["Копия", "Образец", "Не для тиража", "Согласовано"];

/**
 * The watermark's box on one page: w wide (fraction of the shown width),
 * as high as the picture's aspect makes it on a page W x H points as shown,
 * centred.
 */
export function watermarkBox(
  settings: Pick<WatermarkSettings, "width">,
  picture: { width: number; height: number },
  shown: { width: number; height: number },
): { x: number; y: number; width: number; height: number } {
  const w = settings.width;
  const h = ((w * picture.height) / Math.max(picture.width, 1)) * (shown.width / shown.height);
  return { x: (1 - w) / 2, y: (1 - h) / 2, width: w, height: h };
}

// --- wire forms -------------------------------------------------------------

const whole = (value: number, fallback: number) => (Number.isFinite(value) ? Math.round(value) : fallback);
const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const wireColor = (color: Rgb): Rgb => color.map((c) => clamp(whole(c, 0), 0, 255)) as Rgb;

/**
 * The range from..to (plan positions, made whole) as it falls into the file
 * holding positions [start, end), counted in that file's pages; null when no
 * position of the range is in the file.
 */
function rangeInPart(from: number, to: number, start: number, end: number): { from: number; to: number } | null {
  const first = Math.max(whole(from, 0), start);
  const last = Math.min(whole(to, end - 1), end - 1);
  if (end <= start || first > last) return null;
  return { from: first - start, to: last - start };
}

/**
 * The numbering sent for the file of positions [start, end): its part of the
 * range counted in the file's own pages (each file numbers its own pages from
 * `start`), integers made whole; null when no page of the file is numbered.
 */
export function numberingForPart(numbering: Numbering | null, start: number, end: number): Numbering | null {
  if (!numbering) return null;
  const range = rangeInPart(numbering.from, numbering.to, start, end);
  if (!range) return null;
  const sizePt = Number.isFinite(numbering.sizePt) && numbering.sizePt > 0 ? numbering.sizePt : 10;
  const marginPt = Number.isFinite(numbering.marginPt) ? Math.max(0, numbering.marginPt) : 24;
  return {
    place: numbering.place,
    format: numbering.format,
    start: Math.max(1, whole(numbering.start, 1)),
    from: range.from,
    to: range.to,
    sizePt,
    marginPt,
    color: wireColor(numbering.color),
  };
}

/** The crop sent for the file of positions [start, end), like `numberingForPart`. */
export function cropForPart(crop: Crop | null, start: number, end: number): Crop | null {
  if (!crop) return null;
  const range = rangeInPart(crop.from, crop.to, start, end);
  if (!range) return null;
  const margin = (value: number) => (Number.isFinite(value) ? clamp(value, 0, 0.45) : 0);
  return {
    left: margin(crop.left),
    right: margin(crop.right),
    top: margin(crop.top),
    bottom: margin(crop.bottom),
    byContent: crop.byContent,
    from: range.from,
    to: range.to,
  };
}
