import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { LayoutItem } from "./layout";
import { useMountedPages } from "./useMountedPages";

// Twenty pages `width` px wide and 1000 px high, 1024 px apart, in a view 800 px high.
const itemsOf = (width: number): LayoutItem[] =>
  Array.from({ length: 20 }, (_, i) => ({
    top: 24 + i * 1024,
    width,
    height: 1000,
    scale: 1,
    shownWidthPt: width,
    shownHeightPt: 1000,
    ownRotationDeg: 0,
    side: 0,
  }));
const plan = Array.from({ length: 20 }, (_, pageIndex) => ({ source: 1, pageIndex, rotationDeg: 0 }));

function mountedAt(top: number, width = 700, view = { width: 1000, height: 800 }) {
  const items = itemsOf(width);
  return renderHook(() => useMountedPages({ plan, items, top, view, pageLayout: "continuous", current: 0 })).result
    .current;
}

describe("the mounted pages", () => {
  it("mounts none before the view is measured", () => {
    const pages = mountedAt(0, 700, { width: 0, height: 800 });
    expect([pages.first, pages.last]).toEqual([0, -1]);
  });

  it("renders again for a scroll that mounts other pages, not for one within the same pages", () => {
    const pages = mountedAt(4096);
    expect([pages.first, pages.last]).toEqual([3, 5]);
    expect(pages.tiled(4)).toBe(false);
    expect(pages.changesAt(4096 + 100)).toBe(false);
    expect(pages.changesAt(4096 + 1024)).toBe(true);
  });

  it("renders again for every scroll while a mounted page is drawn with tiles", () => {
    const pages = mountedAt(4096, 2400);
    expect(pages.tiled(4)).toBe(true);
    expect(pages.tiled(99)).toBe(false);
    expect(pages.changesAt(4096 + 1)).toBe(true);
  });
});
