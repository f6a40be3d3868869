// The picture placer's crop frame, its size on the page, and the cap on the
// pixels sent to the document.
import { readDecimal } from "../shared/numbers";

/** Fractions of the picture from its top-left corner. */
export type Crop = { left: number; top: number; right: number; bottom: number };
export type CropHandle = "nw" | "ne" | "sw" | "se" | "n" | "s" | "w" | "e";

export const WHOLE: Crop = { left: 0, top: 0, right: 1, bottom: 1 };
export const CROP_HANDLES: readonly CropHandle[] = ["nw", "ne", "sw", "se", "n", "s", "w", "e"];
const MIN_SIDE = 0.05;
const MAX_PIXELS = 4000;
const DPI = 300;

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

export const isWhole = (c: Crop) => c.left === 0 && c.top === 0 && c.right === 1 && c.bottom === 1;

/** The frame moved by (dx, dy) picture fractions without changing its size. */
export function moveCrop(start: Crop, dx: number, dy: number): Crop {
  const w = start.right - start.left,
    h = start.bottom - start.top;
  const left = clamp(start.left + dx, 0, 1 - w),
    top = clamp(start.top + dy, 0, 1 - h);
  return { left, top, right: left + w, bottom: top + h };
}

/** The frame after dragging a handle by (dx, dy) picture fractions. */
export function dragCropHandle(
  start: Crop,
  handle: CropHandle,
  dx: number,
  dy: number,
  keepProportions: boolean,
): Crop {
  const c = { ...start };
  if (handle.includes("w")) c.left = clamp(start.left + dx, 0, start.right - MIN_SIDE);
  if (handle.includes("e")) c.right = clamp(start.right + dx, c.left + MIN_SIDE, 1);
  const corner = handle.length === 2;
  if (keepProportions && corner) {
    const ratio = (start.right - start.left) / (start.bottom - start.top);
    const height = (c.right - c.left) / ratio;
    if (handle.includes("n")) c.top = clamp(c.bottom - height, 0, c.bottom - MIN_SIDE);
    else c.bottom = clamp(c.top + height, c.top + MIN_SIDE, 1);
    return c;
  }
  if (handle.includes("n")) c.top = clamp(start.top + dy, 0, start.bottom - MIN_SIDE);
  if (handle.includes("s")) c.bottom = clamp(start.bottom + dy, c.top + MIN_SIDE, 1);
  return c;
}

/** The crop's size in the picture's pixels. */
export function cropPixels(c: Crop, picture: { width: number; height: number }) {
  return {
    width: Math.max(1, Math.round((c.right - c.left) * picture.width)),
    height: Math.max(1, Math.round((c.bottom - c.top) * picture.height)),
  };
}

/** The starting width on the page: half the page, whole points. */
export const startWidthPt = (pageWidthPt: number) => Math.max(1, Math.round(pageWidthPt / 2));

/** A typed width: whole points, at least 1 (0 or a non-number gives 1); a comma reads as the point. */
export function parseWidthPt(text: string): number {
  const n = Math.round(readDecimal(text) ?? 0);
  return n >= 1 ? n : 1;
}

/** The height on the page for a width, keeping the crop's shape. */
export const placedHeightPt = (widthPt: number, crop: { width: number; height: number }) =>
  Math.round((widthPt * crop.height) / crop.width);

/**
 * The size the cropped pixels are sent at: no more than 300 dpi at the placed
 * width needs, the longer side never above 4,000 pixels, never enlarged.
 */
export function cappedSize(crop: { width: number; height: number }, widthPt: number) {
  const needed = (Math.max(widthPt, 1) / 72) * DPI;
  const factor = Math.min(1, needed / crop.width, MAX_PIXELS / Math.max(crop.width, crop.height));
  return {
    width: Math.max(1, Math.round(crop.width * factor)),
    height: Math.max(1, Math.round(crop.height * factor)),
    reduced: factor < 1,
  };
}
