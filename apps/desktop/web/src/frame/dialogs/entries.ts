// How the Pages-mode dialogs turn typed entries into settings. Integers the
// backend reads as whole numbers (first number, page range) are made whole
// here, so a typed "2.5" never reaches a plan; sizes stay within their fields.
import { readDecimal as readEntry } from "../../shared/numbers";

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Type size 4..48; an empty or zero entry keeps the previous size. */
export function sizeEntry(previous: number, text: string): number {
  const value = readEntry(text);
  return value === null || value === 0 ? previous : clamp(value, 4, 48);
}

/** Distance from the edges 0..144 points; empty is 0. */
export const marginEntry = (text: string): number => clamp(readEntry(text) ?? 0, 0, 144);

/** The first number: the entry or 1, whole, at least 1. */
export const startEntry = (text: string): number => Math.max(1, Math.round(readEntry(text) ?? 1));

/** A page typed as 1..count (empty is 1), made 0-based. */
const pageEntry = (text: string, count: number) => clamp(Math.round(readEntry(text) ?? 1), 1, Math.max(1, count)) - 1;

/** "С листа": the new first page; the last one is raised to at least it. */
export function fromEntry<R extends { from: number; to: number }>(range: R, text: string, count: number): R {
  const from = pageEntry(text, count);
  return { ...range, from, to: Math.max(range.to, from) };
}

/** "По лист": the new last page; the first one is lowered to at most it. */
export function toEntry<R extends { from: number; to: number }>(range: R, text: string, count: number): R {
  const to = pageEntry(text, count);
  return { ...range, to, from: Math.min(range.from, to) };
}

/** A crop margin typed in percent 0..45 (empty is 0), as a fraction. */
export const cropMarginEntry = (text: string): number => clamp(readEntry(text) ?? 0, 0, 45) / 100;

/** A fraction shown in percent with one decimal. */
export const percentShown = (fraction: number): number => Math.round(fraction * 1000) / 10;

/** Millimetres of `fraction` of a side `sidePt` points long, rounded. */
export const millimetres = (sidePt: number, fraction: number): number => Math.round((sidePt * fraction * 25.4) / 72);

/** Watermark width typed in percent (70 when empty or zero), as a fraction 0.1..1. */
export function watermarkWidthEntry(text: string): number {
  const value = readEntry(text);
  return clamp((value === null || value === 0 ? 70 : value) / 100, 0.1, 1);
}

/** Watermark turn -90..90 degrees; empty is 0. */
export const angleEntry = (text: string): number => clamp(readEntry(text) ?? 0, -90, 90);

/** Watermark density typed in percent (18 when empty or zero), as a fraction 0.03..1. */
export function opacityEntry(text: string): number {
  const value = readEntry(text);
  return clamp((value === null || value === 0 ? 18 : value) / 100, 0.03, 1);
}
