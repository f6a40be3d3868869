import { describe, expect, it } from "vitest";
import { clearOf, intoView, type Box } from "./clearOfPanels";

// A view of 800 x 600 with a panel at its top right, 300 px wide.
const view: Box = { left: 0, top: 0, right: 800, bottom: 600 };
const panel = (bottom: number): Box => ({ left: 490, top: 8, right: 790, bottom });
const hit = (left: number, top: number): Box => ({ left, top, right: left + 60, bottom: top + 14 });
const plenty = { up: 5000, down: 5000, left: 5000, right: 5000 };

describe("a hit brought clear of a panel over the view", () => {
  it.each([
    ["left of the panel: stays", hit(300, 200), panel(400), plenty, { dx: 0, dy: 0 }],
    ["below the panel: stays", hit(600, 450), panel(400), plenty, { dx: 0, dy: 0 }],
    ["under the panel: moved just below it", hit(600, 200), panel(400), plenty, { dx: 0, dy: 200 - 408 }],
    ["touching its left edge: moved below", hit(440, 100), panel(400), plenty, { dx: 0, dy: 100 - 408 }],
    // The panel fills the view's height: the hit goes to its left.
    [
      "under a panel as high as the view: moved left of it",
      hit(600, 200),
      panel(595),
      plenty,
      { dx: 660 - 482, dy: 0 },
    ],
    // The view is at the document's top: it cannot scroll up, so the hit goes left.
    ["no room above: moved left", hit(600, 200), panel(400), { ...plenty, up: 0 }, { dx: 178, dy: 0 }],
    ["no room either way: stays", hit(600, 200), panel(400), { up: 0, down: 0, left: 0, right: 0 }, { dx: 0, dy: 0 }],
  ])("%s", (_, at, cover, room, expected) => {
    expect(clearOf(at, cover, view, room)).toEqual(expected);
  });
});

describe("a hit brought back into the view sideways", () => {
  const room = { left: 300, right: 300 };
  it.each([
    ["inside: stays", hit(200, 100), 0],
    ["cut at the left (the view scrolled right for an earlier hit): back by what is cut", hit(-20, 100), -28],
    ["past the right edge: scrolled on", hit(780, 100), 48],
    ["far left, with less room than that: as far as it goes", hit(-600, 100), -300],
  ])("%s", (_, at, expected) => {
    expect(intoView(at, view, room)).toBe(expected);
  });
});
