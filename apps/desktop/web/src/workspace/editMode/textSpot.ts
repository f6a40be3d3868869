// Where a new text box starts: in the part of the page the reader sees, so
// that at a zoom that shows only part of a page it does not land off screen.
import { unturnFractions, type Point, type Rect } from "../../shared/geometry";

/** The start with the whole page in view: a quarter across, half way up. */
export const PAGE_SPOT: Point = { x: 0.25, y: 0.5 };

/** Kept this far (a share of the part in view) inside the edges of the part in view. */
const INSET = 0.05;

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * The start of new text, in fractions of the page before the plan's turn
 * `deg` (lower-left origin), given the part of the page in view in fractions
 * of the page as shown (null when that is not known): the usual start when
 * it is in view, else half way up the part in view and as near the usual
 * start across as that part allows, leaving the rest of its width for the
 * text.
 */
export function newTextSpot(shown: Rect | null, deg: number): Point {
  if (!shown || shown.width <= 0 || shown.height <= 0) return PAGE_SPOT;
  const view = unturnFractions(shown, deg);
  const low = (from: number, size: number) => from + size * INSET;
  const high = (from: number, size: number) => from + size * (1 - INSET);
  const inView = (value: number, from: number, size: number) => value >= low(from, size) && value <= high(from, size);
  if (inView(PAGE_SPOT.x, view.x, view.width) && inView(PAGE_SPOT.y, view.y, view.height)) return PAGE_SPOT;
  return {
    x: clamp(PAGE_SPOT.x, low(view.x, view.width), view.x + view.width / 2),
    y: inView(PAGE_SPOT.y, view.y, view.height) ? PAGE_SPOT.y : view.y + view.height / 2,
  };
}
