import { describe, expect, it } from "vitest";
import { picturePlan, planRegion, REGION_MAX_PIXELS, type Region } from "./planning";

describe("picturePlan", () => {
  it.each([
    // rotation, shown width x height, ratio -> sheet, base, tiled
    { case: "a moderate page is whole", rot: 0, w: 800, h: 1131, ratio: 1, sheet: 800, base: 800, tiled: false },
    { case: "2000 px is still whole", rot: 0, w: 2000, h: 2828, ratio: 1, sheet: 2000, base: 2000, tiled: false },
    { case: "2001 px gets a base and tiles", rot: 0, w: 2001, h: 2830, ratio: 1, sheet: 2001, base: 1100, tiled: true },
    {
      case: "a tiny page is drawn at least 120 px wide",
      rot: 0,
      w: 40,
      h: 60,
      ratio: 1,
      sheet: 120,
      base: 120,
      tiled: false,
    },
    {
      case: "the sheet is the unturned width for a turned page",
      rot: 90,
      w: 1131,
      h: 800,
      ratio: 1,
      sheet: 800,
      base: 800,
      tiled: false,
    },
    {
      case: "a turned page shown large gets tiles too",
      rot: 270,
      w: 16000,
      h: 11314,
      ratio: 1,
      sheet: 11314,
      base: 1100,
      tiled: true,
    },
    {
      case: "HiDPI screens get pictures for their pixels",
      rot: 0,
      w: 800,
      h: 1131,
      ratio: 2,
      sheet: 1600,
      base: 1600,
      tiled: false,
    },
    {
      case: "HiDPI beyond the whole-page limit tiles",
      rot: 0,
      w: 1200,
      h: 1697,
      ratio: 2,
      sheet: 2400,
      base: 1100,
      tiled: true,
    },
    // 1:20 strip: 1000 x 20000 px whole would be 20 M pixels.
    {
      case: "a tall strip is bounded by area",
      rot: 0,
      w: 1000,
      h: 20000,
      ratio: 1,
      sheet: 1000,
      base: 447,
      tiled: true,
    },
  ])("$case", ({ rot, w, h, ratio, sheet, base, tiled }) => {
    const plan = picturePlan(rot, w, h, ratio);
    expect({ sheet: plan.sheetWidth, base: plan.baseWidth, tiled: plan.tiled }).toEqual({ sheet, base, tiled });
  });

  it("never asks for a sheet wider than 120,000 px", () => {
    expect(picturePlan(0, 500_000, 700_000).sheetWidth).toBe(120_000);
  });
});

describe("planRegion", () => {
  // A page box 4000 x 5000 CSS px whose sheet is 4000 px wide (k = 1).
  const visible = { left: 1000, top: 1000, right: 2000, bottom: 1800 };

  it("plans the visible part with a margin of 0.35 each side", () => {
    expect(planRegion(null, visible, 4000, 5000, 4000)).toEqual({
      sheetWidth: 4000,
      x: 650,
      y: 720,
      width: 1700,
      height: 1360,
    });
  });

  it("keeps the plan while it contains the visible part", () => {
    const plan = planRegion(null, visible, 4000, 5000, 4000)!;
    const nudged = { left: 1100, top: 1050, right: 2100, bottom: 1850 };
    expect(planRegion(plan, nudged, 4000, 5000, 4000)).toBe(plan);
  });

  it("plans anew when the sheet width changes", () => {
    const plan = planRegion(null, visible, 4000, 5000, 4000)!;
    expect(planRegion(plan, visible, 4000, 5000, 8000)).toMatchObject({ sheetWidth: 8000, x: 1300 });
  });

  it("keeps the plan for an empty visible part", () => {
    const plan: Region = { sheetWidth: 4000, x: 1, y: 2, width: 3, height: 4 };
    expect(planRegion(plan, null, 4000, 5000, 4000)).toBe(plan);
    expect(planRegion(plan, { left: 5, top: 5, right: 5, bottom: 9 }, 4000, 5000, 4000)).toBe(plan);
  });

  it("clips the region to the sheet", () => {
    const corner = { left: 0, top: 0, right: 1000, bottom: 1000 };
    expect(planRegion(null, corner, 4000, 5000, 4000)).toEqual({
      sheetWidth: 4000,
      x: 0,
      y: 0,
      width: 1350,
      height: 1350,
    });
  });

  it("gives no region when the visible part alone is over 16 M pixels, and no margin when only that is too big", () => {
    const huge = { left: 0, top: 0, right: 4001, bottom: 4001 };
    expect(planRegion(null, huge, 4001, 5000, 4001)).toBeNull();
    const big = { left: 0, top: 0, right: 3000, bottom: 3000 };
    const exact = planRegion(null, big, 40000, 50000, 40000)!;
    expect(exact).toEqual({ sheetWidth: 40000, x: 0, y: 0, width: 3000, height: 3000 });
    expect(exact.width * exact.height).toBeLessThanOrEqual(REGION_MAX_PIXELS);
  });
});
