import { describe, expect, it } from "vitest";
import type { ObjectGroup } from "./grouping";
import { pixelBox } from "./layerGeometry";
import { boxToUnrotated, movePosition, moveTargets, resizeBox, resizeTargets } from "./objectDrag";

const g = (first: number, x: number, y: number, width: number, height: number): ObjectGroup => ({
  members: [first],
  kind: "text",
  text: "",
  x,
  y,
  width,
  height,
});
// A 600 x 800 point page shown at one pixel a point.
const upright = { paper: { width: 600, height: 800 }, pageWidthPt: 600, pageHeightPt: 800, rotationDeg: 0 };
const turned = { ...upright, paper: { width: 800, height: 600 }, rotationDeg: 90 };

describe("moving", () => {
  const moved = g(0, 100, 100, 50, 10);
  const groups = [moved, g(1, 200, 103, 40, 10)];

  it("follows the pointer on a page shown at 90 degrees, reported in unrotated points", () => {
    const targets = { x: [], y: [] };
    expect(movePosition(moved, 30, 0, turned, targets, 1, false)).toMatchObject({ x: 100, y: 130 });
    expect(movePosition(moved, 0, 20, turned, targets, 1, false)).toMatchObject({ x: 120, y: 100 });
  });

  it("snaps to a neighbour and shows the guide; Alt turns every snap off", () => {
    const targets = moveTargets(groups, moved, upright);
    const snapped = movePosition(moved, 0, -1, upright, targets, 1, false);
    expect(snapped.y).toBe(103);
    expect(snapped.guides).toContainEqual({ orientation: "h", px: 800 - 103 });
    expect(movePosition(moved, 0, -1, upright, targets, 1, true)).toEqual({ x: 100, y: 101, guides: [] });
  });

  it("draws a guide of constant unrotated x across a turned page", () => {
    const targets = moveTargets(groups, moved, turned);
    const p = movePosition(moved, 0, 2, turned, { x: targets.x, y: [] }, 1, false);
    expect(p.guides.every((guide) => guide.orientation === "h")).toBe(true);
  });
});

describe("resizing", () => {
  const group = g(0, 100, 100, 50, 20);
  const none = { x: [], y: [] };

  it("stops the left handle at the smallest width", () => {
    const start = pixelBox(group, upright);
    const r = resizeBox(start, { x: 0, y: 0.5 }, 500, 0, upright, none, 1, false);
    expect(r.box).toEqual({ ...start, left: start.left + 48, width: 2 });
  });

  it("snaps the right edge unless the box would get too small", () => {
    const start = pixelBox(group, upright);
    const targets = resizeTargets([group, g(1, 200, 150, 10, 10)], group, upright);
    expect(resizeBox(start, { x: 1, y: 1 }, 47, 0, upright, targets, 1, false).box.width).toBe(50 + 47 + 3);
    expect(resizeBox(start, { x: 1, y: 1 }, 47, 0, upright, targets, 1, true).box.width).toBe(97);
  });

  it("maps the new frame back to the unrotated page on every turn", () => {
    for (const f of [upright, turned, { ...upright, rotationDeg: 180 }, { ...turned, rotationDeg: 270 }]) {
      expect(boxToUnrotated(pixelBox(group, f), f)).toEqual({ x: 100, y: 100, width: 50, height: 20 });
    }
  });
});
