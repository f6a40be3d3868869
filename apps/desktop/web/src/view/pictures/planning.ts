// Which pictures a page asks for: a whole picture for a page shown at a
// moderate size, or a modest base picture plus a sharp tile of the visible
// part for a page shown larger. Sizes are device pixels (CSS pixels times the
// screen's pixel ratio), so pictures stay sharp on HiDPI screens.
import { turnedSize } from "../../shared/geometry";

/** A page whose sheet is at most this wide (and small enough in area) is rendered whole. */
const WHOLE_PAGE_LIMIT = 2000;
/** Largest area of a whole-page picture: a 2000 px wide A4 page fits, a 1:20 strip does not. */
const WHOLE_PAGE_PIXELS = 6_000_000;
/** Width of the base picture of a tiled page. */
const BASE_WIDTH = 1100;
/** Largest area of a base picture; a tall strip gets a narrower base. */
const BASE_PIXELS = 4_000_000;
const SHEET_MIN = 120;
const SHEET_MAX = 120_000;
/** A region reaches this fraction of the visible size beyond each visible edge. */
const REGION_MARGIN = 0.35;
export const REGION_MAX_PIXELS = 16_000_000;
/** The backend renders at most this many pixels along a side. */
const REGION_MAX_SIDE = 16_384;
export const SETTLE_MS = 90;
export const REGION_CACHE_PIXELS = 20_000_000;
export const REGIONS_TOTAL_PIXELS = 32_000_000;
export const PAGE_BITMAPS_PIXELS = 8_000_000;

/** A rectangle of the imagined full page picture `sheetWidth` pixels wide; integers, y downwards. */
export type Region = { sheetWidth: number; x: number; y: number; width: number; height: number };

/** The visible part of a page box, in its pixels from the top-left corner. */
export type Visible = { left: number; top: number; right: number; bottom: number };

/** What a page shows: its sheet, and either a whole picture or a base picture with tiles. */
export type PicturePlan = {
  /** Width of the page's own (unturned) picture at the shown size, device pixels. */
  sheetWidth: number;
  sheetHeight: number;
  /** Width of the base picture asked of `render_page`. */
  baseWidth: number;
  tiled: boolean;
};

/**
 * The pictures of a page with planned turn `rotationDeg`, shown `width` x
 * `height` CSS pixels on a screen of `ratio` device pixels per CSS pixel.
 * Every picture is bounded by area as well as by width, turned pages
 * included: they get tiles like any other page.
 */
export function picturePlan(rotationDeg: number, width: number, height: number, ratio = 1): PicturePlan {
  const { width: unturnedWidth, height: unturnedHeight } = turnedSize({ width, height }, rotationDeg);
  const sheetWidth = Math.round(Math.min(Math.max(unturnedWidth * ratio, SHEET_MIN), SHEET_MAX));
  // Height per unit of width; a page with no width counts as square.
  const tall = unturnedWidth > 0 ? unturnedHeight / unturnedWidth : 1;
  const sheetHeight = Math.max(1, Math.round(sheetWidth * tall));
  if (sheetWidth <= WHOLE_PAGE_LIMIT && sheetWidth * sheetHeight <= WHOLE_PAGE_PIXELS) {
    return { sheetWidth, sheetHeight, baseWidth: sheetWidth, tiled: false };
  }
  const byArea = Math.floor(Math.sqrt(BASE_PIXELS / Math.max(tall, 1e-6)));
  const baseWidth = Math.max(1, Math.min(BASE_WIDTH, sheetWidth, byArea));
  return { sheetWidth, sheetHeight, baseWidth, tiled: true };
}

function contains(outer: Region, inner: Region): boolean {
  return (
    outer.sheetWidth === inner.sheetWidth &&
    outer.x <= inner.x &&
    outer.y <= inner.y &&
    outer.x + outer.width >= inner.x + inner.width &&
    outer.y + outer.height >= inner.y + inner.height
  );
}

function tooLarge(region: Region): boolean {
  return (
    region.width * region.height > REGION_MAX_PIXELS ||
    region.width > REGION_MAX_SIDE ||
    region.height > REGION_MAX_SIDE
  );
}

/**
 * The region to show for the visible part of a page box `boxWidth` x
 * `boxHeight` (the unturned box, CSS pixels) whose sheet is `sheetWidth`
 * wide. Answers `current` itself when it still serves, null when the visible
 * part is too large for a region (the last tile stays), or a new plan.
 */
export function planRegion(
  current: Region | null,
  visible: Visible | null,
  boxWidth: number,
  boxHeight: number,
  sheetWidth: number,
): Region | null {
  if (!visible || visible.right <= visible.left || visible.bottom <= visible.top) return current;
  const k = sheetWidth / Math.max(boxWidth, 1);
  const sheetHeight = Math.round(boxHeight * k);
  const expand = (m: number): Region => {
    const w = visible.right - visible.left;
    const h = visible.bottom - visible.top;
    const left = Math.max(0, Math.floor((visible.left - m * w) * k));
    const top = Math.max(0, Math.floor((visible.top - m * h) * k));
    const right = Math.min(sheetWidth, Math.ceil((visible.right + m * w) * k));
    const bottom = Math.min(sheetHeight, Math.ceil((visible.bottom + m * h) * k));
    return { sheetWidth, x: left, y: top, width: Math.max(1, right - left), height: Math.max(1, bottom - top) };
  };
  const exact = expand(0);
  if (tooLarge(exact)) return null;
  if (current && contains(current, exact)) return current;
  const wide = expand(REGION_MARGIN);
  return tooLarge(wide) ? exact : wide;
}

/** True when `outer` covers `inner` entirely at the same sheet width. */
export const regionContains = contains;
