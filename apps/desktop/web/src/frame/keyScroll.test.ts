import { describe, expect, it } from "vitest";
import { KEY_STEP, keyScrollDistance, SCREEN_OVERLAP } from "./keyScroll";
import type { KeyScroll } from "./keymap";

const view = { left: 0, top: 100, right: 800, bottom: 600 };
const down: KeyScroll = { x: 0, y: 1, by: "step" };
const up: KeyScroll = { x: 0, y: -1, by: "step" };
const right: KeyScroll = { x: 1, y: 0, by: "step" };
const left: KeyScroll = { x: -1, y: 0, by: "step" };
const screenDown: KeyScroll = { x: 0, y: 1, by: "screen" };
const screenUp: KeyScroll = { x: 0, y: -1, by: "screen" };

describe("scrolling the page view by keys", () => {
  it.each<[string, KeyScroll, { left: number; top: number; right: number; bottom: number }, number]>([
    ["a page that fits is turned, not scrolled", down, { left: 100, top: 124, right: 700, bottom: 560 }, 0],
    ["↓ in a tall page scrolls a step", down, { left: 0, top: 124, right: 800, bottom: 2000 }, KEY_STEP],
    ["↓ stops at the page's bottom edge", down, { left: 0, top: -900, right: 800, bottom: 610 }, 10],
    ["↓ with the bottom edge in view turns the page", down, { left: 0, top: -900, right: 800, bottom: 600 }, 0],
    ["↑ with the top edge in view turns the page", up, { left: 0, top: 124, right: 800, bottom: 2000 }, 0],
    ["↑ scrolls back a step", up, { left: 0, top: -500, right: 800, bottom: 2000 }, -KEY_STEP],
    [
      "→ in a page wider than the view scrolls sideways",
      right,
      { left: -10, top: 124, right: 1500, bottom: 560 },
      KEY_STEP,
    ],
    ["→ at the page's right edge turns the page", right, { left: -700, top: 124, right: 800, bottom: 560 }, 0],
    ["← at the left edge turns the page", left, { left: 0, top: 124, right: 1500, bottom: 560 }, 0],
    ["← scrolls back up to the left edge", left, { left: -25, top: 124, right: 1500, bottom: 560 }, -25],
    ["→ in a page only taller than the view turns it", right, { left: 100, top: 124, right: 700, bottom: 2000 }, 0],
    [
      "Space scrolls a screen less the overlap",
      screenDown,
      { left: 0, top: 124, right: 800, bottom: 3000 },
      500 - SCREEN_OVERLAP,
    ],
    ["Space stops at the bottom edge", screenDown, { left: 0, top: -900, right: 800, bottom: 700 }, 100],
    [
      "Shift+Space scrolls a screen back",
      screenUp,
      { left: 0, top: -2000, right: 800, bottom: 700 },
      -(500 - SCREEN_OVERLAP),
    ],
  ])("%s", (_name, scroll, page, distance) => {
    expect(keyScrollDistance(scroll, page, view)).toBe(distance);
  });
});
