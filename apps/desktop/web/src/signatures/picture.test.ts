import { describe, expect, it } from "vitest";
import { scaledSize, textLayout, textLines } from "./picture";
import { dragStamp, sizeStamp } from "./StampLayer";

describe("pictures sent to the backend", () => {
  it.each([
    [4000, 3000, 2000, 1500],
    [3000, 4000, 1500, 2000],
    [1200, 800, 1200, 800],
    [4032, 3024, 2000, 1500],
    [20000, 1, 2000, 1],
  ])("a %i × %i picture is sent as %i × %i", (w, h, sw, sh) => {
    expect(scaledSize(w, h)).toEqual({ width: sw, height: sh });
  });

  it("typed text of size 12 is drawn with 48-pixel type; \\r\\n and \\r break lines like \\n", () => {
    expect(textLayout(12)).toMatchObject({ pixels: 48, pad: 8, step: 62, baseline: 38 });
    expect(textLines("а\r\nб\rв\nг")).toEqual(["а", "б", "в", "г"]);
  });
});

describe("stamps moved and sized by the pointer", () => {
  it("dragging keeps the corner on the page; sizing keeps the width within 0.05..1", () => {
    expect(dragStamp({ x: 0.5, y: 0.5 }, 100, -100, { width: 200, height: 400 })).toEqual({ x: 1, y: 0.75 });
    expect(dragStamp({ x: 0.1, y: 0.1 }, -100, 100, { width: 200, height: 400 })).toEqual({ x: 0, y: 0 });
    expect(sizeStamp(0.3, -1000, 200)).toBe(0.05);
    expect(sizeStamp(0.3, 1000, 200)).toBe(1);
  });
});
