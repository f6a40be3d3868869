import { describe, expect, it } from "vitest";
import {
  cropForPart,
  cropLeavesPage,
  defaultCrop,
  defaultNumbering,
  formatPageNumber,
  isEmptyCrop,
  numberingForPart,
  numberPosition,
  watermarkBox,
} from "./pageSettings";

describe("page numbers", () => {
  it("numbers positions 2..4 from 5 with the total, nothing elsewhere", () => {
    const numbering = { ...defaultNumbering(6), from: 2, to: 4, start: 5, format: "{n} / {всего}" };
    expect([0, 1, 2, 3, 4, 5].map((p) => formatPageNumber(numbering, p))).toEqual([
      null,
      null,
      "5 / 7",
      "6 / 7",
      "7 / 7",
      null,
    ]);
  });

  it.each([
    ["bottomRight", { x: 0.96, y: 24 / 800, align: "right" }],
    ["topLeft", { x: 0.04, y: 1 - 34 / 800, align: "left" }],
    ["bottomCenter", { x: 0.5, y: 24 / 800, align: "center" }],
  ] as const)("%s on a 600 x 800 page", (place, expected) => {
    const at = numberPosition({ place, marginPt: 24, sizePt: 10 }, 600, 800);
    expect(at.align).toBe(expected.align);
    expect(at.x).toBeCloseTo(expected.x);
    expect(at.y).toBeCloseTo(expected.y);
  });

  it.each([
    // whole plan 0..9, numbering 2..7 from 3, the file [start, end)
    [0, 4, { from: 2, to: 3, start: 3 }],
    [4, 10, { from: 0, to: 3, start: 3 }],
    [8, 10, null],
  ])("a file of positions %i..%i gets its own part of the range", (start, end, expected) => {
    const numbering = { ...defaultNumbering(10), from: 2, to: 7, start: 3 };
    const sent = numberingForPart(numbering, start, end);
    expect(sent && { from: sent.from, to: sent.to, start: sent.start }).toEqual(expected);
  });

  it("sends whole numbers and a range clamped to the pages that exist", () => {
    const typed = {
      ...defaultNumbering(10),
      start: 2.5,
      from: 1.4,
      to: 30,
      color: [12.7, -3, 300] as [number, number, number],
    };
    expect(numberingForPart(typed, 0, 6)).toMatchObject({ start: 3, from: 1, to: 5, color: [13, 0, 255] });
    for (const value of Object.values(numberingForPart(typed, 0, 6)!)) {
      if (typeof value === "number") expect(Number.isFinite(value)).toBe(true);
    }
  });
});

describe("crop", () => {
  it("45 % on both sides leaves 10 % and a page; all zero without content is empty", () => {
    expect(cropLeavesPage({ ...defaultCrop(1), left: 0.45, right: 0.45 })).toBe(true);
    expect(cropLeavesPage({ ...defaultCrop(1), top: 0.495, bottom: 0.495 })).toBe(false);
    expect(isEmptyCrop(defaultCrop(3))).toBe(true);
    expect(isEmptyCrop({ ...defaultCrop(3), byContent: true })).toBe(false);
    expect(isEmptyCrop(null)).toBe(true);
  });

  it("a crop range past the plan is clamped, whole", () => {
    expect(cropForPart({ ...defaultCrop(3), left: 0.1, from: 0.6, to: 12 }, 0, 3)).toMatchObject({
      from: 1,
      to: 2,
      left: 0.1,
    });
  });
});

describe("watermark", () => {
  it("0.7 wide on A4 portrait with a picture twice as wide as high, centred", () => {
    const box = watermarkBox({ width: 0.7 }, { width: 400, height: 200 }, { width: 595, height: 842 });
    expect(box.width).toBe(0.7);
    expect(box.height).toBeCloseTo((0.7 * 0.5 * 595) / 842);
    expect(box.x).toBeCloseTo(0.15);
    expect(box.y).toBeCloseTo((1 - box.height) / 2);
  });
});
