import { describe, expect, it } from "vitest";
import {
  cappedSize,
  cropPixels,
  dragCropHandle,
  moveCrop,
  parseWidthPt,
  placedHeightPt,
  startWidthPt,
  WHOLE,
} from "./crop";

describe("crop maths", () => {
  it("starts a 3000 x 2000 picture on an A4 page at 298 x 199 points", () => {
    const w = startWidthPt(595);
    expect([w, placedHeightPt(w, cropPixels(WHOLE, { width: 3000, height: 2000 }))]).toEqual([298, 199]);
  });

  it("moves the frame inside the picture without resizing it", () => {
    const r = moveCrop({ left: 0.2, top: 0.2, right: 0.6, bottom: 0.5 }, 0.9, -1);
    expect([r.left, r.top, r.right, r.bottom].map((v) => +v.toFixed(9))).toEqual([0.6, 0, 1, 0.3]);
  });

  it.each([
    ["w past the right side", "w", 2, 0, false, { left: 0.95, top: 0, right: 1, bottom: 1 }],
    ["s above the top", "s", 0, -2, false, { left: 0, top: 0, right: 1, bottom: 0.05 }],
    ["se kept proportional", "se", -0.5, 0, true, { left: 0, top: 0, right: 0.5, bottom: 0.5 }],
    ["nw kept proportional moves the top", "nw", 0.5, 0, true, { left: 0.5, top: 0.5, right: 1, bottom: 1 }],
    ["side handle ignores proportions", "e", -0.5, 0, true, { left: 0, top: 0, right: 0.5, bottom: 1 }],
  ] as const)("drags %s", (_, handle, dx, dy, keep, expected) => {
    const r = dragCropHandle(WHOLE, handle, dx, dy, keep);
    for (const k of ["left", "top", "right", "bottom"] as const) expect(r[k]).toBeCloseTo(expected[k]);
  });

  it("stops a proportional corner at the picture's bottom", () => {
    const r = dragCropHandle({ left: 0, top: 0.5, right: 0.5, bottom: 1 }, "se", 0.4, 0, true);
    expect(r.bottom).toBe(1);
    expect(r.right).toBeCloseTo(0.9);
  });

  it.each([
    ["0", 1],
    ["abc", 1],
    ["", 1],
    ["600", 600],
    ["12.4", 12],
    ["12,6", 13],
  ])("reads width %s as %d", (text, n) => {
    expect(parseWidthPt(text)).toBe(n);
  });

  it.each([
    // crop, width on the page, sent size
    [{ width: 3000, height: 2000 }, 298, { width: 1242, height: 828, reduced: true }],
    [{ width: 800, height: 600 }, 298, { width: 800, height: 600, reduced: false }],
    [{ width: 2000, height: 9000 }, 2000, { width: 889, height: 4000, reduced: true }],
  ])("caps %o placed %d pt wide", (crop, width, sent) => {
    expect(cappedSize(crop, width)).toEqual(sent);
  });
});
