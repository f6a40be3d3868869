import { describe, expect, it } from "vitest";
import { rotateRect, unrotateDelta, unrotateRect } from "../shared/geometry";
import type { ObjectGroup } from "./grouping";
import { hitTest, pixelBox } from "./layerGeometry";

const group = (first: number, x: number, y: number, width: number, height: number): ObjectGroup => ({
  members: [first],
  kind: "path",
  text: "",
  x,
  y,
  width,
  height,
});

describe("rotation round trips", () => {
  it.each([0, 90, 180, 270, -90, 450])("at %d degrees", (deg) => {
    const r = { x: 10, y: 20, width: 30, height: 40 };
    const shown = Math.abs(Math.round(deg / 90)) % 2 ? [842, 595] : [595, 842];
    expect(unrotateRect(rotateRect(r, deg, 595, 842), deg, shown[0], shown[1])).toEqual(r);
  });

  it("maps a drag to the right on a page shown at 90 degrees", () => {
    expect(unrotateDelta(5, 0, 90)).toEqual({ dx: 0, dy: 5 });
    expect(unrotateDelta(0, 5, 90)).toEqual({ dx: -5, dy: 0 });
  });
});

describe("hit test", () => {
  const frame = { paper: { width: 600, height: 800 }, pageWidthPt: 600, pageHeightPt: 800, rotationDeg: 0 };

  it("grows a thin line to 8 px", () => {
    const groups = [group(0, 100, 400, 100, 0.3)];
    const top = pixelBox(groups[0], frame).top;
    expect(hitTest(groups, frame, 150, top - 3.5)).toBe(0);
    expect(hitTest(groups, frame, 150, top + 4)).toBe(0);
    expect(hitTest(groups, frame, 150, top - 5)).toBeNull();
  });

  it("lets the small object on a large one win, never hits what exceeds the page", () => {
    const groups = [group(0, 0, 0, 600, 800), group(1, 100, 100, 20, 20), group(2, -10, -10, 700, 900)];
    expect(hitTest(groups, frame, 110, 690)).toBe(1);
    expect(hitTest(groups, frame, 300, 300)).toBe(0);
    expect(hitTest([groups[2]], frame, 300, 300)).toBeNull();
  });

  it("finds a group on a turned page where it is shown", () => {
    const turned = { ...frame, paper: { width: 800, height: 600 }, rotationDeg: 90 };
    const g = group(3, 0, 0, 50, 20);
    // At 90 degrees the lower-left of the unrotated page shows at the top-left.
    expect(pixelBox(g, turned)).toEqual({ left: 0, top: 0, width: 20, height: 50 });
    expect(hitTest([g], turned, 10, 10)).toBe(3);
  });
});
