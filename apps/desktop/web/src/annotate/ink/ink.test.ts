import { describe, expect, it } from "vitest";
import {
  brushById,
  finishStroke,
  inkWidthPx,
  pointerPoint,
  drawingShift,
  shiftStrokes,
  simplifyStroke,
  smoothStroke,
  straightLine,
  strokePath,
  strokeTolerance,
} from "./ink";

const pts = (...xy: number[][]) => xy.map(([x, y]) => ({ x, y }));
const near = (a: { x: number; y: number }[], b: { x: number; y: number }[]) => {
  expect(a).toHaveLength(b.length);
  a.forEach((p, i) => {
    expect(p.x).toBeCloseTo(b[i].x, 9);
    expect(p.y).toBeCloseTo(b[i].y, 9);
  });
};

describe("brushes", () => {
  it("finds a brush by id and gives the pen otherwise", () => {
    expect(brushById("marker")).toMatchObject({ width: 14, opacity: 0.35, passes: 1 });
    expect(brushById("nope").id).toBe("pen");
    expect(brushById(null).width).toBe(1.8);
  });
});

describe("smoothing", () => {
  it("leaves short strokes and zero passes alone", () => {
    expect(smoothStroke(pts([0, 0], [1, 1]), 3)).toEqual(pts([0, 0], [1, 1]));
    expect(smoothStroke(pts([0, 0], [0.5, 1], [1, 0]), 0)).toEqual(pts([0, 0], [0.5, 1], [1, 0]));
  });

  it("averages every pass first, then cuts corners every pass", () => {
    // Two passes on a peak: averaging twice gives the peak 1/3 then 1/3 again
    // (its neighbours are fixed ends at 0), then two corner cuts: 3 -> 6 -> 12 points.
    const out = smoothStroke(pts([0, 0], [0.5, 0.9], [1, 0]), 2);
    expect(out).toHaveLength(12);
    const peak = { x: 0.5, y: 0.1 };
    const once = [
      { x: 0, y: 0 },
      { x: 0.125, y: 0.025 },
      { x: 0.375, y: 0.075 },
      { x: 0.625, y: 0.075 },
      { x: 0.875, y: 0.025 },
      { x: 1, y: 0 },
    ];
    expect(smoothStroke(pts([0, 0], [0.5, 0.3], [1, 0]), 1)).toHaveLength(6);
    near(smoothStroke(pts([0, 0], [0.5, 0.3], [1, 0]), 1), once);
    expect(out[0]).toEqual({ x: 0, y: 0 });
    expect(out[11]).toEqual({ x: 1, y: 0 });
    // Cutting after all averaging keeps the top at 3/4 of the twice-averaged peak
    // (averaging between the cuts would leave it at 0.175).
    expect(Math.max(...out.map((p) => p.y))).toBeCloseTo(peak.y * 0.75, 9);
  });
});

describe("simplification", () => {
  it("keeps only the ends of a straight stroke and the corner of a bent one", () => {
    expect(simplifyStroke(pts([0, 0], [0.1, 0.1], [0.2, 0.2], [0.3, 0.3]), 0.0008)).toEqual(pts([0, 0], [0.3, 0.3]));
    expect(simplifyStroke(pts([0, 0], [0.1, 0.0001], [0.2, 0.2], [0.3, 0.4]), 0.0008)).toEqual(
      pts([0, 0], [0.1, 0.0001], [0.3, 0.4]),
    );
  });

  it("measures to the first point when the ends coincide", () => {
    expect(simplifyStroke(pts([0.5, 0.5], [0.6, 0.5], [0.5, 0.5]), 0.05)).toEqual(
      pts([0.5, 0.5], [0.6, 0.5], [0.5, 0.5]),
    );
  });

  it("uses at most 0.3 screen pixel", () => {
    expect(strokeTolerance({ width: 600, height: 800 })).toBeCloseTo(0.3 / 800, 12);
    expect(strokeTolerance({ width: 100, height: 100 })).toBe(0.0008);
    expect(strokeTolerance(null)).toBe(0.0008);
  });
});

describe("straight lines", () => {
  const square = { width: 500, height: 500 };
  const at = (deg: number, len = 0.2) => ({
    x: 0.2 + len * Math.cos((deg * Math.PI) / 180),
    y: 0.2 + len * Math.sin((deg * Math.PI) / 180),
  });
  const angleOf = (line: { x: number; y: number }[], paper = square) =>
    (Math.atan2((line[1].y - line[0].y) * paper.height, (line[1].x - line[0].x) * paper.width) * 180) / Math.PI;

  it.each([
    [40, 45],
    [37, 30],
    [0, 0],
    [-8, -15],
  ])("at %s degrees snaps to %s", (deg, snapped) => {
    expect(angleOf(straightLine({ x: 0.2, y: 0.2 }, at(deg), square))).toBeCloseTo(snapped, 6);
  });

  it("keeps the on-screen angle on a page that is not square", () => {
    const paper = { width: 400, height: 800 };
    const line = straightLine({ x: 0.2, y: 0.2 }, { x: 0.4, y: 0.2 + (0.2 * 400 * Math.tan(0.7)) / 800 }, paper);
    expect(angleOf(line, paper)).toBeCloseTo(45, 6);
  });

  it("keeps its end on the page", () => {
    const [, end] = straightLine({ x: 0.9, y: 0.9 }, { x: 1, y: 0.99 }, square);
    expect(end.x).toBeLessThanOrEqual(1);
    expect(end.y).toBeLessThanOrEqual(1);
    expect(straightLine({ x: 0.3, y: 0.3 }, { x: 0.3, y: 0.3 }, square)[1]).toEqual({ x: 0.3, y: 0.3 });
  });
});

describe("capture and showing", () => {
  it("draws nothing for a click or a single move, and thins a freehand stroke", () => {
    const paper = { width: 600, height: 800 };
    expect(finishStroke(pts([0.1, 0.1]), null, 2, paper)).toBeNull();
    expect(finishStroke(pts([0.1, 0.1], [0.2, 0.2]), null, 2, paper)).toBeNull();
    expect(finishStroke(pts([0.1, 0.1], [0.2, 0.2], [0.3, 0.3], [0.4, 0.4]), null, 2, paper)).toEqual(
      pts([0.1, 0.1], [0.4, 0.4]),
    );
    const line = pts([0.1, 0.1], [0.5, 0.1]);
    expect(finishStroke(line, [line[0], line[1]], 2, paper)).toEqual(line);
  });

  it("writes path text in CSS pixels from the top, and keeps pointer points on the page", () => {
    expect(strokePath(pts([0, 1], [0.5, 0.25]), { width: 200, height: 100 })).toBe("M 0.00 0.00 L 100.00 75.00");
    expect(pointerPoint(250, -5, { left: 50, top: 0, width: 100, height: 200 })).toEqual({ x: 1, y: 1 });
  });

  it("scales the width with the zoom", () => {
    expect(inkWidthPx(1.8, 2)).toBeCloseTo(3.6, 9);
    expect(inkWidthPx(1.8, 0)).toBe(1.8);
  });

  it.each([
    ["within the page goes the whole way", [pts([0.2, 0.2], [0.5, 0.5])], 0.1, -0.1, [pts([0.3, 0.1], [0.6, 0.4])]],
    [
      "past two edges stops whole at them",
      [pts([0.9, 0.05], [0.5, 0.5]), pts([0.6, 0.3])],
      0.2,
      -0.1,
      [pts([1, 0], [0.6, 0.45]), pts([0.7, 0.25])],
    ],
    ["far up stops at the top edge, shape kept", [pts([0.1, 0.5], [0.3, 0.9])], 0, 5, [pts([0.1, 0.6], [0.3, 1])]],
    [
      "already past an edge goes no further out",
      [pts([-0.1, 0.5], [0.3, 0.5])],
      -0.2,
      0,
      [pts([-0.1, 0.5], [0.3, 0.5])],
    ],
  ])("a drawing moved %s", (_, strokes, dx, dy, expected) => {
    const moved = shiftStrokes(strokes, dx, dy);
    moved.forEach((s, i) => near(s, expected[i]));
  });

  it("a drawing pushed past the edge and back is where and as it was", () => {
    const start = [pts([0.1, 0.5], [0.3, 0.9], [0.2, 0.7])];
    const up = shiftStrokes(start, 0, 0.6);
    near(shiftStrokes(up, 0, -0.1)[0], pts([0.1, 0.5], [0.3, 0.9], [0.2, 0.7]));
    const shift = drawingShift(start, 0.2, 0.6);
    expect(shift.dx).toBeCloseTo(0.2, 12);
    expect(shift.dy).toBeCloseTo(0.1, 12);
  });
});
