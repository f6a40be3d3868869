// Snapping a moved box or a dragged edge to the page's edges and centre and
// to the edges and centres of nearby objects.

export type SnapTarget = { at: number; kind: "page" | "center" | "object" };
export type SnapTargets = { x: SnapTarget[]; y: SnapTarget[] };
export type SnapBoxResult = { x: number; y: number; guidesX: SnapTarget[]; guidesY: SnapTarget[] };
export type SnapEdgeResult = { at: number; line: SnapTarget };

type Box = { x: number; y: number; width: number; height: number };

const SNAP_PX = 6;

export function snapTargets(boxes: readonly Box[], width: number, height: number): SnapTargets {
  const x: SnapTarget[] = [
    { at: 0, kind: "page" },
    { at: width / 2, kind: "center" },
    { at: width, kind: "page" },
  ];
  const y: SnapTarget[] = [
    { at: 0, kind: "page" },
    { at: height / 2, kind: "center" },
    { at: height, kind: "page" },
  ];
  for (const b of boxes) {
    x.push(
      { at: b.x, kind: "object" },
      { at: b.x + b.width / 2, kind: "object" },
      { at: b.x + b.width, kind: "object" },
    );
    y.push(
      { at: b.y, kind: "object" },
      { at: b.y + b.height / 2, kind: "object" },
      { at: b.y + b.height, kind: "object" },
    );
  }
  return { x, y };
}

/** The snap distance in points: 6 screen pixels at `scale` pixels per point. */
export const snapDistance = (scale: number) => SNAP_PX / Math.max(scale, 0.0001);

/** The smallest shift that brings one of `anchors` onto a target; earlier targets, then anchors, win ties. */
function bestShift(anchors: readonly number[], targets: readonly SnapTarget[], distance: number) {
  let best: { shift: number; target: SnapTarget } | null = null;
  for (const target of targets)
    for (const anchor of anchors) {
      const shift = target.at - anchor;
      if (Math.abs(shift) <= distance && (!best || Math.abs(shift) < Math.abs(best.shift))) best = { shift, target };
    }
  return best;
}

export function snapBox(box: Box, targets: SnapTargets, scale: number): SnapBoxResult {
  const distance = snapDistance(scale);
  const sx = bestShift([box.x, box.x + box.width / 2, box.x + box.width], targets.x, distance);
  const sy = bestShift([box.y, box.y + box.height / 2, box.y + box.height], targets.y, distance);
  return {
    x: box.x + (sx?.shift ?? 0),
    y: box.y + (sy?.shift ?? 0),
    guidesX: sx ? [sx.target] : [],
    guidesY: sy ? [sy.target] : [],
  };
}

export function snapEdge(at: number, targets: readonly SnapTarget[], scale: number): SnapEdgeResult | null {
  const best = bestShift([at], targets, snapDistance(scale));
  return best ? { at: best.target.at, line: best.target } : null;
}
