// Rectangles dragged on a page: the draft in pixels, and what a finished
// drag reports (marks in page fractions from the lower-left corner, the
// snapshot from the top-left corner).
import {
  boxPointToFraction,
  boxToFractions,
  boxToTopFractions,
  fractionsToBox,
  normalizeDeg,
  type Point,
  type BoxRect,
  type Rect,
  type Size,
} from "../shared/geometry";
import type { DragShape } from "../workspace/tools";
import type { TextPiece } from "../engine/wire";
import { LINE_THICKNESS_PT } from "./layout";
import { textStrips, type Measure } from "./textLineMarks";
import { textMeasurer } from "./textRuns";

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

/** No mark is thinner than this either way, in CSS pixels of the page shown. */
export const MIN_MARK_PX = 4;

/** A box widened and heightened to at least MIN_MARK_PX about its centre, kept on the page. */
export function atLeastMinimum(box: BoxRect, paper: Size): BoxRect {
  const grow = (start: number, size: number, limit: number) => {
    if (size >= MIN_MARK_PX) return { start, size };
    const wanted = Math.min(MIN_MARK_PX, limit);
    return { start: clamp(start + size / 2 - wanted / 2, 0, Math.max(0, limit - wanted)), size: wanted };
  };
  const x = grow(box.left, box.width, paper.width);
  const y = grow(box.top, box.height, paper.height);
  return { left: x.start, top: y.start, width: x.size, height: y.size };
}

/**
 * A mark of the kind over a strip (fractions of the page): lines
 * (underline, squiggly, strike) are LINE_THICKNESS_PT thick at the foot or
 * through the middle of the strip; highlights and covers are the strip,
 * at least MIN_MARK_PX either way. `turn` is how the page's text is turned
 * as shown: at 90 and 270 its lines run down the screen, their foot at the
 * left (90) or the right (270); otherwise the foot is the strip's bottom.
 */
export function shapeMark(kind: MarkKind, strip: Rect, paper: Size, shownHeightPt: number, turn = 0): Rect {
  const rect = boxToFractions(atLeastMinimum(fractionsToBox(strip, paper), paper), paper);
  if (kind !== "underline" && kind !== "squiggly" && kind !== "strike") return rect;
  if (turn % 180 === 0) {
    const t = LINE_THICKNESS_PT / shownHeightPt;
    return { ...rect, y: kind === "strike" ? strip.y + strip.height / 2 - t / 2 : strip.y, height: t };
  }
  const t = LINE_THICKNESS_PT / ((shownHeightPt * paper.width) / paper.height);
  const foot = turn === 90 ? strip.x : strip.x + strip.width - t;
  return { ...rect, x: kind === "strike" ? strip.x + strip.width / 2 - t / 2 : foot, width: t };
}

/** The mark a drag reports over no text: its rectangle shaped for the kind, or null when smaller than 4 px both ways. */
export function markRect(kind: MarkKind, box: BoxRect, paper: Size, shownHeightPt: number): Rect | null {
  if (box.width < MIN_MARK_PX && box.height < MIN_MARK_PX) return null;
  return shapeMark(kind, boxToFractions(box, paper), paper, shownHeightPt);
}

/**
 * What a finished mark drag makes: for a text-line tool over text, one mark
 * per text line passed, cut to whole glyphs; otherwise the dragged
 * rectangle; nothing for a drag smaller than 4 px both ways.
 */
export function dragMarks(
  kind: MarkKind,
  box: BoxRect,
  paper: Size,
  ends: { from: Point; to: Point },
  shownHeightPt: number,
  text: { runs: readonly TextPiece[]; theta: number; unrotated: Size } | null,
  measure: Measure | undefined = sharedMeasure(),
): Rect[] {
  if (box.width < MIN_MARK_PX && box.height < MIN_MARK_PX) return [];
  if (text && text.runs.length > 0) {
    const strips = textStrips(
      text.runs,
      boxPointToFraction(ends.from, paper),
      boxPointToFraction(ends.to, paper),
      text.theta,
      text.unrotated,
      measure,
    );
    if (strips.length > 0)
      return strips.map((strip) => shapeMark(kind, strip, paper, shownHeightPt, normalizeDeg(text.theta)));
  }
  const rect = markRect(kind, box, paper, shownHeightPt);
  return rect ? [rect] : [];
}

let measurer: Measure | undefined;
// One canvas measure for every page, made when first needed.
function sharedMeasure(): Measure {
  measurer ??= textMeasurer();
  return measurer;
}
