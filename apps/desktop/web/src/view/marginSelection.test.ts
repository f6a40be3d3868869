import { describe, expect, it } from "vitest";
import { nearestBox, type Box } from "./marginSelection";

// Three lines of two runs each, 10 px high, 20 px apart, starting 50 px from the page's left edge.
const lines: Box[] = [0, 1, 2].flatMap((line) => [
  { left: 50, right: 150, top: 100 + 20 * line, bottom: 110 + 20 * line },
  { left: 160, right: 300, top: 100 + 20 * line, bottom: 110 + 20 * line },
]);

describe("the run nearest to a point in the text layer's empty space", () => {
  it.each([
    ["the left margin beside the second line", { x: 5, y: 125 }, 2],
    ["the right margin beside the third line", { x: 400, y: 145 }, 5],
    ["the gap between two runs of a line, nearer the first", { x: 154, y: 105 }, 0],
    ["the gap between two runs of a line, nearer the second", { x: 157, y: 105 }, 1],
    ["just below the first line", { x: 60, y: 113 }, 0],
    ["above the page's text", { x: 200, y: 10 }, 1],
    ["below the page's text, in the left margin", { x: 0, y: 500 }, 4],
    ["inside a run", { x: 200, y: 125 }, 3],
  ])("%s", (_, point, expected) => {
    expect(nearestBox(point, lines)).toBe(expected);
  });

  it("finds none on a page without text", () => {
    expect(nearestBox({ x: 1, y: 1 }, [])).toBe(-1);
  });
});
