// Marks turn with their page.
//
// Annotations, drawings and callouts belong to a document page and show on
// every planned copy of it, each copy turned its own way; so they are kept
// in fractions of the page as the document shows it (before the plan's
// turn) and turned to the copy's turn wherever they are shown or saved.
// Covers and stamps belong to one planned page and are kept as shown: a
// page operation that turns their page turns them with it, inside the same
// snapshot, so undo turns them back with the page.
import { quarterTurns, rotateRect, turnedSize, type Rect, type Size } from "../shared/geometry";
import type { PlanPoint } from "../engine/editPlan";
import type { DrawingPoint, PageKey, PlacedMarkup, PlacedStamp, PlanLists, PlanPage } from "./model";

/** A rectangle of page fractions on the page turned clockwise by `deg` (origin lower-left). */
export const turnFractionRect = (rect: Rect, deg: number): Rect => rotateRect(rect, deg, 1, 1);

function turnPoint(x: number, y: number, deg: number): { x: number; y: number } {
  const r = turnFractionRect({ x, y, width: 0, height: 0 }, deg);
  return { x: r.x, y: r.y };
}

type Boxed = { x: number; y: number; width: number; height: number };
type Tipped = { tip: PlanPoint | null };
type Stroked = { strokes: DrawingPoint[][] };

/**
 * A mark's geometry turned clockwise by `deg`: its box (x, y, width,
 * height), its arrow's tip and its strokes, whichever it has; everything
 * else unchanged. Turning by -deg takes a turn back.
 */
export function turnMark<M extends Partial<Boxed & Tipped & Stroked>>(mark: M, deg: number): M {
  if (quarterTurns(deg) === 0) return mark;
  const out: M = { ...mark };
  if (typeof mark.x === "number" && typeof mark.y === "number") {
    const box = turnFractionRect({ x: mark.x, y: mark.y, width: mark.width ?? 0, height: mark.height ?? 0 }, deg);
    Object.assign(out, { x: box.x, y: box.y });
    if (mark.width !== undefined) Object.assign(out, { width: box.width, height: box.height });
  }
  if (mark.tip) {
    const tip = turnPoint(mark.tip[0], mark.tip[1], deg);
    out.tip = [tip.x, tip.y];
  }
  if (mark.strokes) out.strokes = mark.strokes.map((stroke) => stroke.map((p) => turnPoint(p.x, p.y, deg)));
  return out;
}

/** A mark given on a page shown turned by `deg`, as it is kept for its document page. */
export const unturnedMark = <M extends Partial<Boxed & Tipped & Stroked>>(mark: M, deg: number): M =>
  turnMark(mark, -deg);

/**
 * A stamp turned clockwise by `deg` with its page: its centre goes with the
 * page, its size in points stays, and its own turn grows by `deg`. `shown`
 * is the page's shown size before the turn, `picture` the picture's size.
 */
export function turnStamp<S extends PlacedStamp>(stamp: S, deg: number, shown: Size, picture: Size | null): S {
  const q = quarterTurns(deg);
  if (q === 0) return stamp;
  const after = turnedSize(shown, q * 90);
  const aspect = picture ? picture.height / Math.max(picture.width, 1) : 0;
  const w = stamp.width * shown.width;
  const h = aspect * w;
  const centre = turnPoint(stamp.x + w / 2 / shown.width, stamp.y + h / 2 / shown.height, q * 90);
  const width = w / after.width;
  const turn = ((((stamp.rotationDeg + q * 90) % 360) + 540) % 360) - 180;
  return {
    ...stamp,
    x: centre.x - w / 2 / after.width,
    y: centre.y - h / 2 / after.height,
    width,
    rotationDeg: turn === -180 ? 180 : turn,
  };
}

export type TurnSizes = {
  /** The size in points of a planned page before the plan's turn (as the document shows it). */
  pageSize: (page: PlanPage) => Size;
  /** The size in pixels of a stamp's picture, or null when unknown. */
  pictureSize: (signature: number) => Size | null;
};

/**
 * The covers and stamps of `after` turned by how much their page's turn
 * changed since `before` (the same arrays when no marked page turned).
 */
export function turnKeyedMarks(before: readonly PlanPage[], after: PlanLists, sizes: TurnSizes): PlanLists {
  const was = new Map<PageKey, number>(before.map((page) => [page.key, page.rotationDeg]));
  const turns = new Map<PageKey, { by: number; page: PlanPage }>();
  for (const page of after.pages) {
    const old = was.get(page.key);
    if (old !== undefined && quarterTurns(page.rotationDeg - old) !== 0)
      turns.set(page.key, { by: page.rotationDeg - old, page: { ...page, rotationDeg: old } });
  }
  if (turns.size === 0) return after;
  const markups = after.markups.map((markup: PlacedMarkup) => {
    const turn = turns.get(markup.pageKey);
    return turn ? turnMark(markup, turn.by) : markup;
  });
  const stamps = after.stamps.map((stamp) => {
    const turn = turns.get(stamp.pageKey);
    if (!turn) return stamp;
    const shown = turnedSize(sizes.pageSize(turn.page), turn.page.rotationDeg);
    return turnStamp(stamp, turn.by, shown, sizes.pictureSize(stamp.signature));
  });
  return { ...after, markups, stamps };
}
