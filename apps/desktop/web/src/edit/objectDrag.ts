// The maths of dragging a group on the object layer: moves in the page's
// unrotated space, resizes in pixels of the page as shown, and the guides
// that show which snap was taken.
import { rotateRect, unrotateDelta, unrotateRect, type BoxRect, type Rect } from "../shared/geometry";
import type { ObjectGroup } from "./grouping";
import { pixelBox, shownSize, type LayerFrame } from "./layerGeometry";
import { snapBox, snapEdge, snapTargets, type SnapTarget, type SnapTargets } from "./snapping";

/** A guide line across the page: vertical ("v") at a left offset or horizontal ("h") at a top offset, pixels. */
export type Guide = { orientation: "v" | "h"; px: number };

/** The boxes of the other groups near the moved one (unrotated points). */
export function neighbourBoxes(groups: readonly ObjectGroup[], moved: ObjectGroup, pageWidthPt: number): Rect[] {
  const grow = Math.max(moved.width, moved.height, pageWidthPt / 12);
  const left = moved.x - grow,
    right = moved.x + moved.width + grow;
  const bottom = moved.y - grow,
    top = moved.y + moved.height + grow;
  return groups
    .filter((g) => g !== moved && g.x <= right && g.x + g.width >= left && g.y <= top && g.y + g.height >= bottom)
    .map(({ x, y, width, height }) => ({ x, y, width, height }));
}

export function moveTargets(groups: readonly ObjectGroup[], moved: ObjectGroup, f: LayerFrame): SnapTargets {
  return snapTargets(neighbourBoxes(groups, moved, f.pageWidthPt), f.pageWidthPt, f.pageHeightPt);
}

/** Where a pointer offset (CSS pixels) puts the moved group, unrotated points, with the guides taken. */
export function movePosition(
  start: Rect,
  dxPx: number,
  dyPx: number,
  f: LayerFrame,
  targets: SnapTargets,
  scale: number,
  noSnap: boolean,
): { x: number; y: number; guides: Guide[] } {
  const { A, C } = shownSize(f);
  const d = unrotateDelta((dxPx * A) / f.paper.width, (-dyPx * C) / f.paper.height, f.rotationDeg);
  const moved = { ...start, x: start.x + d.dx, y: start.y + d.dy };
  if (noSnap) return { x: moved.x, y: moved.y, guides: [] };
  const s = snapBox(moved, targets, scale);
  const guides = [
    ...s.guidesX.map((t) => unrotatedGuide(t, "x", f)),
    ...s.guidesY.map((t) => unrotatedGuide(t, "y", f)),
  ];
  return { x: s.x, y: s.y, guides };
}

/** A line of constant unrotated x (or y) where it shows on the turned page. */
function unrotatedGuide(target: SnapTarget, axis: "x" | "y", f: LayerFrame): Guide {
  const line =
    axis === "x"
      ? { x: target.at, y: 0, width: 0, height: f.pageHeightPt }
      : { x: 0, y: target.at, width: f.pageWidthPt, height: 0 };
  const b = pixelBox(line, f);
  return b.width === 0 ? { orientation: "v", px: b.left } : { orientation: "h", px: b.top };
}

/** The snap targets of a resize, in points of the page as shown. */
export function resizeTargets(groups: readonly ObjectGroup[], moved: ObjectGroup, f: LayerFrame): SnapTargets {
  const { A, C } = shownSize(f);
  const boxes = neighbourBoxes(groups, moved, f.pageWidthPt).map((b) =>
    rotateRect(b, f.rotationDeg, f.pageWidthPt, f.pageHeightPt),
  );
  return snapTargets(boxes, A, C);
}

/** The smallest box a resize leaves, pixels: 2 points, never under 1 px. */
export function smallestBox(f: LayerFrame) {
  const { A, C } = shownSize(f);
  return { width: Math.max(1, (2 * f.paper.width) / A), height: Math.max(1, (2 * f.paper.height) / C) };
}

/** The frame after dragging handle (hx, hy) by (dx, dy) pixels, with the guides of the snapped edges. */
export function resizeBox(
  start: BoxRect,
  handle: { x: number; y: number },
  dx: number,
  dy: number,
  f: LayerFrame,
  targets: SnapTargets,
  scale: number,
  noSnap: boolean,
): { box: BoxRect; guides: Guide[] } {
  const min = smallestBox(f);
  const { A, C } = shownSize(f);
  const ppx = f.paper.width / A,
    ppy = f.paper.height / C;
  let { left, top, width, height } = start;
  if (handle.x === 0) {
    const shift = Math.min(dx, width - min.width);
    left += shift;
    width -= shift;
  } else if (handle.x === 1) width = Math.max(min.width, width + dx);
  if (handle.y === 0) {
    const shift = Math.min(dy, height - min.height);
    top += shift;
    height -= shift;
  } else if (handle.y === 1) height = Math.max(min.height, height + dy);
  const guides: Guide[] = [];
  if (!noSnap) {
    const right = left + width,
      bottom = top + height;
    if (handle.x === 0) {
      const s = snapEdge(left / ppx, targets.x, scale);
      if (s && right - s.at * ppx >= min.width) {
        [left, width] = [s.at * ppx, right - s.at * ppx];
        guides.push({ orientation: "v", px: left });
      }
    } else if (handle.x === 1) {
      const s = snapEdge(right / ppx, targets.x, scale);
      if (s && s.at * ppx - left >= min.width) {
        width = s.at * ppx - left;
        guides.push({ orientation: "v", px: s.at * ppx });
      }
    }
    if (handle.y === 0) {
      const s = snapEdge((f.paper.height - top) / ppy, targets.y, scale);
      const snapped = s ? f.paper.height - s.at * ppy : 0;
      if (s && bottom - snapped >= min.height) {
        [top, height] = [snapped, bottom - snapped];
        guides.push({ orientation: "h", px: snapped });
      }
    } else if (handle.y === 1) {
      const s = snapEdge((f.paper.height - bottom) / ppy, targets.y, scale);
      const snapped = s ? f.paper.height - s.at * ppy : 0;
      if (s && snapped - top >= min.height) {
        height = snapped - top;
        guides.push({ orientation: "h", px: snapped });
      }
    }
  }
  return { box: { left, top, width, height }, guides };
}

/** True when a resize changed the frame by half a pixel or more on some side. */
export const resized = (a: BoxRect, b: BoxRect) =>
  Math.abs(a.left - b.left) >= 0.5 ||
  Math.abs(a.top - b.top) >= 0.5 ||
  Math.abs(a.width - b.width) >= 0.5 ||
  Math.abs(a.height - b.height) >= 0.5;

/** A pixel frame as a box of the unrotated page, points. */
export function boxToUnrotated(box: BoxRect, f: LayerFrame): Rect {
  const { A, C } = shownSize(f);
  const ppx = f.paper.width / A,
    ppy = f.paper.height / C;
  const shown = {
    x: box.left / ppx,
    y: (f.paper.height - box.top - box.height) / ppy,
    width: box.width / ppx,
    height: box.height / ppy,
  };
  return unrotateRect(shown, f.rotationDeg, A, C);
}
