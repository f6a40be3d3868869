import { describe, expect, it } from "vitest";
import { rotateRect, unrotateDelta, unrotateRect } from "../shared/geometry";
import type { ObjectGroup } from "./grouping";
import { HANDLE_PX, HANDLES, handleCentre, hitTest, MIN_HIT_PX, pixelBox } from "./layerGeometry";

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

describe("handles of a selected frame", () => {
  const squares = (box: { left: number; top: number; width: number; height: number }) =>
    HANDLES.map((h) => ({ id: h.id, ...handleCentre(box, h) }));
  // Strictly inside, with a hair for rounding: a handle may touch what it leaves free.
  const inside = (s: { left: number; top: number }, x: number, y: number) =>
    Math.abs(x - s.left) < HANDLE_PX / 2 - 1e-9 && Math.abs(y - s.top) < HANDLE_PX / 2 - 1e-9;

  it("sit on the edges of a frame three handles thick or more", () => {
    const box = { left: 100, top: 50, width: 80, height: 27 };
    expect(squares(box).map(({ left, top }) => [left, top])).toEqual(
      HANDLES.map((h) => [100 + h.x * 80, 50 + h.y * 27]),
    );
  });

  it.each([0.3, 4, 9, 12, 20, 26.9])(
    "leave the middle of a frame %d px high to moving: no press there meets a handle",
    (height) => {
      const box = { left: 100, top: 50, width: 300, height };
      const grown = Math.max(height, MIN_HIT_PX);
      const top = box.top - (grown - height) / 2;
      for (let x = 100; x <= 400; x += 2)
        for (let y = top; y <= top + grown; y += 0.5) {
          const met = squares(box).filter((s) => inside(s, x, y));
          // Only the end handles reach in, and only over the ends.
          expect(met.every((s) => s.id === "e" || s.id === "w")).toBe(true);
          if (x > 110 && x < 390) expect(met).toEqual([]);
        }
    },
  );

  it("step aside on both axes for a small dot, staying on their sides of it", () => {
    const box = { left: 100, top: 100, width: 2, height: 2 };
    const at = Object.fromEntries(squares(box).map((s) => [s.id, s]));
    expect(at.nw.left).toBeLessThan(at.n.left);
    expect(at.n.left).toBe(101);
    expect(at.ne.left).toBeGreaterThan(at.n.left);
    for (const s of Object.values(at))
      expect(inside(s, 101, 101) || inside(s, 98, 98) || inside(s, 104, 104)).toBe(false);
  });
});
