import { describe, expect, it } from "vitest";
import { nextFitMode, percentLabel, zoomStep } from "./zoom";

describe("zoom steps", () => {
  it.each<[string, Parameters<typeof zoomStep>, number]>([
    ["in from fit-page at 0.8 goes to the next step above", ["fit-page", 0.8, 1], 1],
    ["out from fit-page at 0.8 goes to the step below", ["fit-page", 0.8, -1], 0.75],
    ["in from a step goes one up", [1, 0.5, 1], 1.25],
    ["out from a step goes one down", [1.25, 1, -1], 1],
    ["a value a hair off a step counts as that step", [1.0004, 1, 1], 1.25],
    ["out from 0.25 stays", [0.25, 1, -1], 0.25],
    ["in from 50 stays", [50, 1, 1], 50],
    ["in from a fit mode at 60 gives 50", ["fit-width", 60, 1], 50],
    ["out from a fit mode at 60 gives 50", ["fit-width", 60, -1], 50],
    ["in from below the first step gives it", ["fit-page", 0.1, 1], 0.25],
  ])("%s", (_name, args, expected) => {
    expect(zoomStep(...args)).toBe(expected);
  });

  it("the zoom button switches the fit modes and leaves a number for fit-page", () => {
    expect(nextFitMode("fit-page")).toBe("fit-width");
    expect(nextFitMode("fit-width")).toBe("fit-page");
    expect(nextFitMode(2)).toBe("fit-page");
    expect(percentLabel(0.8934)).toBe("89%");
  });
});
