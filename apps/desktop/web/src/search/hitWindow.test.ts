import { describe, expect, it } from "vitest";
import { hitWindow, ROW_MARGIN } from "./hitWindow";

describe("hitWindow", () => {
  it.each([
    // offset, view, row height, count -> first, end
    ["a short list whole", 0, 400, 20, 5, 0, 5],
    ["the top of a long list and the margin below it", 0, 400, 20, 300, 0, 20 + ROW_MARGIN],
    ["a list scrolled to its middle, a margin on both sides", 2000, 400, 20, 300, 100 - ROW_MARGIN, 120 + ROW_MARGIN],
    ["a row cut by the top edge is kept", 2010, 400, 20, 300, 100 - ROW_MARGIN, 121 + ROW_MARGIN],
    ["the end of a long list", 5600, 400, 20, 300, 280 - ROW_MARGIN, 300],
    ["an offset past the end of a short list", 9000, 400, 20, 10, 0, 10],
    ["an offset past the end of a long list", 9000, 400, 20, 300, 280 - ROW_MARGIN, 300],
    ["no rows", 0, 400, 20, 0, 0, 0],
  ])("%s", (_, offset, view, height, count, first, end) => {
    expect(hitWindow(offset, view, height, count)).toEqual({ first, end });
  });
});
