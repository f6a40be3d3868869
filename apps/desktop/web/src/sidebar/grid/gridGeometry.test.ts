import { describe, expect, it } from "vitest";
import {
  autoScrollStep,
  clickSelection,
  dropPosition,
  gridColumns,
  keySelection,
  paperBox,
  scrollForCell,
  visibleCells,
} from "./gridGeometry";

const sel = (...positions: number[]) => new Set(positions);

describe("grid layout", () => {
  it.each([
    [700, 3],
    [713, 3],
    [714, 4],
    [100, 1],
  ])("a grid %i px wide has %i columns", (width, columns) => expect(gridColumns(width)).toBe(columns));

  it.each([
    { aspect: 595 / 842, box: { width: 190 * (595 / 842), height: 190 } },
    { aspect: 0.5, box: { width: 95, height: 190 } },
    { aspect: 842 / 595, box: { width: 152, height: 152 / (842 / 595) } },
  ])("a page of aspect $aspect gets paper $box", ({ aspect, box }) => expect(paperBox(aspect)).toEqual(box));

  it("makes cells from two rows above the view to four rows past it", () => {
    expect(visibleCells(0, 800, 3, 100)).toEqual({ first: 0, last: 23 });
    expect(visibleCells(246 * 10, 800, 3, 100)).toEqual({ first: 24, last: 47 });
    expect(visibleCells(246 * 30, 800, 3, 100)).toEqual({ first: 84, last: 99 });
  });

  it.each([
    { x: 10, y: 10, position: 0, name: "the left half of page 1" },
    { x: 100, y: 10, position: 1, name: "the right half of page 1" },
    { x: 182 * 2 + 90, y: 246 + 5, position: 6, name: "the right half of page 6" },
    { x: 9999, y: 9999, position: 10, name: "beyond the last page" },
    { x: -50, y: -50, position: 0, name: "above the grid" },
  ])("drops on $name at $position", ({ x, y, position }) => expect(dropPosition(x, y, 3, 10)).toBe(position));
});

describe("selection", () => {
  it("extends with Shift from the anchor, toggles with Ctrl, selects one otherwise", () => {
    const plain = clickSelection({ selection: sel(), anchor: null }, 4, { shift: false, toggle: false });
    expect(plain).toEqual({ selection: sel(4), anchor: 4 });
    const shift = clickSelection(plain, 1, { shift: true, toggle: false });
    expect(shift).toEqual({ selection: sel(1, 2, 3, 4), anchor: 4 });
    const toggled = clickSelection(shift, 2, { shift: false, toggle: true });
    expect(toggled).toEqual({ selection: sel(1, 3, 4), anchor: 2 });
    expect(clickSelection({ selection: sel(), anchor: null }, 3, { shift: true, toggle: false })).toEqual({
      selection: sel(3),
      anchor: 3,
    });
  });

  it.each([
    { key: "Home", shift: false, anchor: 5, selection: [0] },
    { key: "End", shift: false, anchor: 5, selection: [9] },
    { key: "End", shift: true, anchor: 5, selection: [5, 6, 7, 8, 9] },
    { key: "ArrowDown", shift: false, anchor: 5, selection: [8] },
    { key: "ArrowUp", shift: false, anchor: 1, selection: [0] },
    { key: "ArrowRight", shift: false, anchor: null, selection: [1] },
    { key: "ArrowLeft", shift: true, anchor: 5, selection: [4, 5] },
  ])("$key (shift $shift) from $anchor selects $selection", ({ key, shift, anchor, selection }) => {
    const next = keySelection({ selection: sel(), anchor }, key, shift, 3, 10)!;
    expect([...next.selection].sort((a, b) => a - b)).toEqual(selection);
    expect(next.anchor).toBe(next.target);
  });

  it("leaves other keys to the browser", () => {
    expect(keySelection({ selection: sel(), anchor: 0 }, "a", false, 3, 10)).toBeNull();
  });
});

describe("scrolling", () => {
  it("shows a cell's whole row", () => {
    expect(scrollForCell(0, 3, 300, 500)).toBe(0);
    expect(scrollForCell(9, 3, 0, 500)).toBe(3 * 246 + 246 - 500);
    expect(scrollForCell(3, 3, 0, 500)).toBeNull();
  });

  it("scrolls 18 px within 60 px of the top or bottom edge", () => {
    expect([10, 59, 60, 300, 540, 541].map((y) => autoScrollStep(y, 600))).toEqual([-18, -18, 0, 0, 0, 18]);
  });
});
