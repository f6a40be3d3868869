import { describe, expect, it } from "vitest";
import { renderAnswer } from "../testing";
import { PdfEngineError } from "./errors";
import { readRenderAnswer, regionArgs, renderWidthFor, roundHalfUp } from "./render";

describe("rounding", () => {
  it.each([
    [2.5, 3],
    [-2.5, -2],
    [2.4999, 2],
    [-2.6, -3],
    [0.49999999999999994, 0],
    [7, 7],
  ])("%s rounds to %s", (value, rounded) => {
    expect(roundHalfUp(value)).toBe(rounded);
  });

  it.each([
    ["0.3 pixels wide", { kind: "width", width: 0.3 }, [595, 842], 1],
    ["0 pixels wide", { kind: "width", width: 0 }, [595, 842], 1],
    ["640.5 pixels wide", { kind: "width", width: 640.5 }, [595, 842], 641],
    ["500 pixels high on 600 × 800 points", { kind: "height", height: 500 }, [600, 800], 375],
    ["a height on a page of no height", { kind: "height", height: 10 }, [600, 0], 6000],
    ["150 dpi on 595 points", { kind: "dpi", dpi: 150 }, [595, 842], 1240],
    ["72 dpi on 612 points", { kind: "dpi", dpi: 72 }, [612, 792], 612],
    ["1 dpi on a tiny page", { kind: "dpi", dpi: 1 }, [10, 10], 1],
  ] as const)("a request %s renders %s", (_, size, [widthPt, heightPt], width) => {
    expect(renderWidthFor({ widthPt, heightPt }, size)).toBe(width);
  });

  it("rounds a region to whole pixels, sides to at least 1", () => {
    expect(regionArgs({ kind: "region", fullWidth: 0.2, x: 10.6, y: -2.5, width: 0, height: 99.5 })).toEqual({
      fullWidth: 1,
      x: 11,
      y: -2,
      width: 1,
      height: 100,
    });
  });
});

describe("render answers", () => {
  it("read width and height from the little-endian header and view the pixels in place", () => {
    const answer = renderAnswer(3, 2, (x, y) => [x, y, 7, 255]);
    const picture = readRenderAnswer(answer);
    expect([picture.width, picture.height]).toEqual([3, 2]);
    expect(picture.rgba.buffer).toBe(answer);
    expect(picture.rgba.byteOffset).toBe(8);
    expect(picture.rgba.byteLength).toBe(24);
    expect([...picture.rgba.subarray(4 * 4, 5 * 4)]).toEqual([1, 1, 7, 255]);
  });

  it("read a header beyond 255 pixels", () => {
    const answer = renderAnswer(300, 1);
    expect(readRenderAnswer(answer)).toMatchObject({ width: 300, height: 1 });
  });

  it.each([
    ["a short header", new ArrayBuffer(5)],
    ["missing pixels", renderAnswer(2, 2).slice(0, 20)],
    ["a JSON answer", { width: 1 }],
  ])("refuse %s as an engine error", (_, answer) => {
    expect(() => readRenderAnswer(answer)).toThrow(PdfEngineError);
  });
});
