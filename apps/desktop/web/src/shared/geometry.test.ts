import { describe, expect, it } from "vitest";
import {
  boxPointToFraction,
  boxToFractions,
  boxToTopFractions,
  clientToBoxPoint,
  clientToFraction,
  contentBox,
  fractionToBoxPoint,
  isSideways,
  pixelMoveToFractions,
  pointsToBox,
  unturnFractions,
  fractionsToBox,
  fractionsToPoints,
  pageAspect,
  pdfRectToBox,
  pointsToFractions,
  quarterTurns,
  rotateRect,
  turnBoxRect,
  unrotateDelta,
  unrotateRect,
  unturnBoxRect,
} from "./geometry";

// A page 600 x 800 points unrotated; the rectangle (0.1, 0.2, 0.3, 0.5) of
// the shown page, and where the backend's plan placement puts it in points.
const UNROTATED = { width: 600, height: 800 };
const FRACTIONS = { x: 0.1, y: 0.2, width: 0.3, height: 0.5 };
const PLACED = [
  { deg: 0, shown: { width: 600, height: 800 }, points: { x: 60, y: 160, width: 180, height: 400 } },
  { deg: 90, shown: { width: 800, height: 600 }, points: { x: 180, y: 80, width: 300, height: 240 } },
  { deg: 180, shown: { width: 600, height: 800 }, points: { x: 360, y: 240, width: 180, height: 400 } },
  { deg: 270, shown: { width: 800, height: 600 }, points: { x: 120, y: 480, width: 300, height: 240 } },
];

describe("page fractions and points, every turn", () => {
  it.each(PLACED)(
    "a plan rectangle on a page turned $deg° lands where the backend places it",
    ({ deg, shown, points }) => {
      expect(fractionsToPoints(FRACTIONS, deg, shown)).toEqual(points);
      const back = pointsToFractions(points, deg, UNROTATED);
      for (const key of ["x", "y", "width", "height"] as const) expect(back[key]).toBeCloseTo(FRACTIONS[key], 12);
    },
  );

  it.each(PLACED)("rotateRect and unrotateRect undo each other at $deg°", ({ deg, shown, points }) => {
    const turned = rotateRect(points, deg, UNROTATED.width, UNROTATED.height);
    expect(unrotateRect(turned, deg, shown.width, shown.height)).toEqual(points);
  });

  it("reads any angle as the nearest quarter turn", () => {
    expect([0, 89, 90, 180, 270, 360, -90, -180, 450].map(quarterTurns)).toEqual([0, 1, 1, 2, 3, 0, 3, 2, 1]);
  });

  it("maps shown displacements to the unrotated page without negative zeros", () => {
    expect([0, 90, 180, 270].map((deg) => unrotateDelta(2, 3, deg))).toEqual([
      { dx: 2, dy: 3 },
      { dx: -3, dy: 2 },
      { dx: -2, dy: -3 },
      { dx: 3, dy: -2 },
    ]);
    expect(Object.is(unrotateDelta(0, 0, 180).dx, -0)).toBe(false);
  });
});

describe("pixel boxes", () => {
  it("places a point rectangle in a box from its top-left corner", () => {
    expect(pdfRectToBox({ x: 60, y: 700, width: 120, height: 50 }, UNROTATED, { width: 300, height: 400 })).toEqual({
      left: 30,
      top: 25,
      width: 60,
      height: 25,
    });
  });

  it("turns fractions into pixel boxes and back", () => {
    const paper = { width: 500, height: 1000 };
    const fractions = { x: 0.125, y: 0.25, width: 0.25, height: 0.5 };
    const box = fractionsToBox(fractions, paper);
    expect(box).toEqual({ left: 62.5, top: 250, width: 125, height: 500 });
    expect(boxToFractions(box, paper)).toEqual(fractions);
  });

  // A turned box shows the same as turning the page in points: flip to a
  // lower-left origin, rotateRect, flip back.
  it.each([0, 90, 180, 270])("turns a box rectangle as the page itself turns, %i°", (deg) => {
    const U = 300;
    const V = 500;
    const rect = { left: 20, top: 40, width: 60, height: 100 };
    const viaPoints = rotateRect(
      { x: rect.left, y: V - rect.top - rect.height, width: rect.width, height: rect.height },
      deg,
      U,
      V,
    );
    const shownHeight = deg % 180 === 0 ? V : U;
    const shownWidth = deg % 180 === 0 ? U : V;
    const turned = turnBoxRect(rect, deg, { width: U, height: V });
    expect(turned).toEqual({
      left: viaPoints.x,
      top: shownHeight - viaPoints.y - viaPoints.height,
      width: viaPoints.width,
      height: viaPoints.height,
    });
    expect(unturnBoxRect(turned, deg, { width: shownWidth, height: shownHeight })).toEqual(rect);
  });

  it("gives a page's shown aspect, with stand-ins for unknown sizes", () => {
    expect(pageAspect(600, 800, 0)).toBeCloseTo(0.75);
    expect(pageAspect(600, 800, 90)).toBeCloseTo(800 / 600);
    expect(pageAspect(undefined, undefined, 0)).toBeCloseTo(210 / 297);
    expect(pageAspect(600, 0, 0)).toBe(0.707);
  });
});

describe("fractions of a turned page", () => {
  // The fractions of the shown page, before the turn, must be the same
  // rectangle the backend places in points (divided by the unrotated size).
  it.each(PLACED)("unturnFractions at $deg° agrees with the points the backend places", ({ deg, points }) => {
    const unturned = unturnFractions(FRACTIONS, deg);
    const expected = {
      x: points.x / UNROTATED.width,
      y: points.y / UNROTATED.height,
      width: points.width / UNROTATED.width,
      height: points.height / UNROTATED.height,
    };
    for (const key of ["x", "y", "width", "height"] as const) expect(unturned[key]).toBeCloseTo(expected[key], 12);
  });

  it.each(PLACED)("pointsToBox at $deg° puts points where the fractions show them", ({ deg, shown, points }) => {
    const scale = 0.5;
    const paper = { width: shown.width * scale, height: shown.height * scale };
    const box = pointsToBox(points, deg, UNROTATED, scale);
    const viaFractions = fractionsToBox(FRACTIONS, paper);
    for (const key of ["left", "top", "width", "height"] as const) expect(box[key]).toBeCloseTo(viaFractions[key], 9);
  });
});

describe("pointers on a page box", () => {
  const paper = { width: 400, height: 200 };

  it.each([
    { at: { x: 0, y: 0 }, fraction: { x: 0, y: 1 } },
    { at: { x: 400, y: 200 }, fraction: { x: 1, y: 0 } },
    { at: { x: 100, y: 50 }, fraction: { x: 0.25, y: 0.75 } },
  ])("a box point $at is the fraction $fraction and back", ({ at, fraction }) => {
    expect(boxPointToFraction(at, paper)).toEqual(fraction);
    expect(fractionToBoxPoint(fraction, paper)).toEqual(at);
  });

  it("turns a pointer's move into a move of fractions, y up", () => {
    expect(pixelMoveToFractions(40, -20, paper)).toEqual({ dx: 0.1, dy: 0.1 });
    expect(pixelMoveToFractions(0, 0, paper)).toEqual({ dx: 0, dy: 0 });
    expect(Object.is(pixelMoveToFractions(0, 0, paper).dy, -0)).toBe(false);
  });

  it("measures a box from inside its border and padding", () => {
    const element = document.createElement("div");
    element.style.border = "1px solid black";
    element.style.borderLeftWidth = "3px";
    element.style.padding = "2px";
    document.body.append(element);
    element.getBoundingClientRect = () => new DOMRect(100, 50, 410, 206);
    const box = contentBox(element);
    expect(box).toEqual({ left: 105, top: 53, width: 402, height: 200 });
    // A press on the page's top-left corner (inside the border) is (0, 1); on its far corner (1, 0).
    expect(clientToFraction(105, 53, box)).toEqual({ x: 0, y: 1 });
    expect(clientToFraction(507, 253, box)).toEqual({ x: 1, y: 0 });
    expect(clientToBoxPoint(205, 153, box)).toEqual({ x: 100, y: 100 });
    element.remove();
  });

  it("cuts the snapshot's rectangle as fractions from the top-left corner", () => {
    expect(boxToTopFractions({ left: 40, top: 20, width: 200, height: 100 }, paper)).toEqual({
      left: 0.1,
      top: 0.1,
      width: 0.5,
      height: 0.5,
    });
  });

  it("says which turns lay a page on its side", () => {
    expect([0, 90, 180, 270, -90, 450].map(isSideways)).toEqual([false, true, false, true, true, true]);
  });
});
