import { describe, expect, it } from "vitest";
import { newTextSpot, PAGE_SPOT } from "./textSpot";

describe("where new text starts", () => {
  it.each([
    ["the whole page in view", { x: 0, y: 0, width: 1, height: 1 }, 0, PAGE_SPOT],
    ["not known", null, 0, PAGE_SPOT],
    // Fit width, scrolled to the top: only the upper third is seen.
    ["the top third in view", { x: 0, y: 0.67, width: 1, height: 0.33 }, 0, { x: 0.25, y: 0.835 }],
    ["the bottom quarter in view", { x: 0, y: 0, width: 1, height: 0.25 }, 0, { x: 0.25, y: 0.125 }],
    // Zoomed in on the right half: as far left as the part in view allows.
    ["the right half in view", { x: 0.5, y: 0.3, width: 0.5, height: 0.4 }, 0, { x: 0.525, y: 0.5 }],
    // Turned by the plan a quarter to the right, the top fifth as shown is the page's left fifth.
    ["the top fifth of a turned page", { x: 0, y: 0.8, width: 1, height: 0.2 }, 90, { x: 0.1, y: 0.5 }],
  ])("%s", (_, shown, deg, spot) => {
    const found = newTextSpot(shown, deg);
    expect(found.x).toBeCloseTo(spot.x, 5);
    expect(found.y).toBeCloseTo(spot.y, 5);
  });
});
