import { describe, expect, it } from "vitest";
import { turnedSize } from "../shared/geometry";
import { cutBox, snapshotRenderWidth } from "./snapshot";

describe("the area snapshot", () => {
  it("renders at 200 pixels per inch, at most 4000 wide", () => {
    expect(snapshotRenderWidth(595)).toBe(1653);
    expect(snapshotRenderWidth(3000)).toBe(4000);
  });

  it("cuts from the page turned as shown: a quarter turn swaps the sides", () => {
    // An A4 rendering 1653 x 2339 shown turned by 90 degrees is 2339 wide.
    const shown = turnedSize({ width: 1653, height: 2339 }, 90);
    expect(shown).toEqual({ width: 2339, height: 1653 });
    expect(turnedSize({ width: 1653, height: 2339 }, 180)).toEqual({ width: 1653, height: 2339 });
    expect(cutBox({ x: 0.5, y: 0.25, width: 0.5, height: 0.5 }, shown.width, shown.height)).toEqual({
      left: 1170,
      top: 413,
      width: 1170,
      height: 827,
    });
  });

  it("a sliver keeps at least one pixel each way", () => {
    expect(cutBox({ x: 0, y: 0, width: 0.0001, height: 0 }, 100, 100)).toEqual({
      left: 0,
      top: 0,
      width: 1,
      height: 1,
    });
  });
});
