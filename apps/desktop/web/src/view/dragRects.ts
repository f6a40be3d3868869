// Rectangles dragged on a page: the draft in pixels, and what a finished
// drag reports (marks in page fractions from the lower-left corner, the
// snapshot from the top-left corner).
import { boxToFractions, boxToTopFractions, type BoxRect, type Rect, type Size } from "../shared/geometry";
import type { DragShape } from "../workspace/tools";
import { LINE_THICKNESS_PT } from "./layout";

/** What a finished drag reports: the kind of the dragged tool's rectangle. */
export type MarkKind = DragShape;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The rectangle from the press point to the pointer, both clamped to the page. */
export function dragBox(from: { x: number; y: number }, to: { x: number; y: number }, paper: Size): BoxRect {
  const x0 = clamp(from.x, 0, paper.width);
  const y0 = clamp(from.y, 0, paper.height);
  const x1 = clamp(to.x, 0, paper.width);
  const y1 = clamp(to.y, 0, paper.height);
  return { left: Math.min(x0, x1), top: Math.min(y0, y1), width: Math.abs(x1 - x0), height: Math.abs(y1 - y0) };
}

/** The snapshot rectangle in fractions from the top-left corner, or null below 8 px either way. */
export function snapshotRect(box: BoxRect, paper: Size): Rect | null {
  if (box.width < 8 || box.height < 8) return null;
  const { left, top, width, height } = boxToTopFractions(box, paper);
  return { x: left, y: top, width, height };
}

/**
 * The mark a drag reports, or null when it is smaller than 4 px both ways.
 * Lines (underline, squiggly, strike) are LINE_THICKNESS_PT thick at the
 * foot or through the middle of the dragged rectangle.
 */
export function markRect(kind: MarkKind, box: BoxRect, paper: Size, shownHeightPt: number): Rect | null {
  if (box.width < 4 && box.height < 4) return null;
  const rect = boxToFractions(box, paper);
  const t = LINE_THICKNESS_PT / shownHeightPt;
  switch (kind) {
    case "underline":
    case "squiggly":
      return { ...rect, height: t };
    case "strike":
      return { ...rect, y: rect.y + rect.height / 2 - t / 2, height: t };
    default:
      return rect;
  }
}
