import { describe, expect, it } from "vitest";
import { anchoredTop, contactMetrics, listAnchor, thumbMetrics } from "./sheetMetrics";

// The rows a list at `top` of `height` shows, as pages (from 1).
const shownPages = (top: number, height: number, pitch: number, columns: number) => {
  const first = Math.floor(top / pitch) * columns + 1;
  const last = (Math.ceil((top + height) / pitch) - 1) * columns + columns;
  return [first, last];
};

describe("a list whose rows change size", () => {
  const view = 600;
  it.each([
    ["thumbnails, wider", thumbMetrics(160, 1.414).rowHeight, thumbMetrics(300, 1.414).rowHeight, 1, 1],
    ["thumbnails, narrower", thumbMetrics(300, 1.414).rowHeight, thumbMetrics(120, 1.414).rowHeight, 1, 1],
    ["contact sheet, wider", contactMetrics(160, 1.414).rowPitch, contactMetrics(320, 1.414).rowPitch, 2, 5],
  ])("keeps the current page in view: %s", (_, before, after, columnsBefore, columnsAfter) => {
    const current = 39; // page 40
    // The current page's row in the middle of the list.
    const top = Math.floor(current / columnsBefore) * before - view / 2;
    const anchor = listAnchor(top, view, before, columnsBefore, current);
    expect(anchor).toMatchObject({ page: current, keepInView: true });
    const kept = anchoredTop(anchor, view, after, columnsAfter);
    const [first, last] = shownPages(kept, view, after, columnsAfter);
    expect(first).toBeLessThanOrEqual(40);
    expect(last).toBeGreaterThanOrEqual(40);
    // Whole: its row lies inside the view.
    const rowTop = Math.floor(current / columnsAfter) * after;
    expect(rowTop).toBeGreaterThanOrEqual(kept);
    expect(rowTop + after).toBeLessThanOrEqual(kept + view);
  });

  it("shows a row taller than the list from its top", () => {
    const anchor = listAnchor(39 * 700 + 300, 500, 700, 1, 39);
    expect(anchoredTop(anchor, 500, 800, 1)).toBe(39 * 800);
  });

  it("keeps the page at the top when the current page is out of view, part of its row scrolled past as before", () => {
    const anchor = listAnchor(20 * 200 + 50, view, 200, 1, 90);
    expect(anchor).toEqual({ page: 20, into: 0.25, keepInView: false });
    expect(anchoredTop(anchor, view, 300, 1)).toBe(20 * 300 + 75);
  });
});
