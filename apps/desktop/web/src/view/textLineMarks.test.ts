import { describe, expect, it } from "vitest";
import { pointsToFractions } from "../shared/geometry";
import { glyphEdges, glyphSpans, textLines, textStrips, textStripsInPoints } from "./textLineMarks";

// Two lines of eleven glyphs, 10 points each, 4 points apart; a third run
// on the first line's height further right.
const first = { x: 100, y: 700, width: 110, height: 10, text: "Hello world" };
const second = { x: 100, y: 686, width: 110, height: 10, text: "Second line" };
const runs = [first, second];

describe("text strips of a line tool's drag", () => {
  it.each([
    {
      name: "a drag along a line, 0 points high, widened to whole glyphs",
      press: { x: 123, y: 705 },
      release: { x: 168, y: 705 },
      strips: [{ x: 120, y: 700, width: 50, height: 10 }],
    },
    {
      name: "a slanted drag inside one line",
      press: { x: 123, y: 708.5 },
      release: { x: 168, y: 701 },
      strips: [{ x: 120, y: 700, width: 50, height: 10 }],
    },
    {
      name: "a drag drifting into the edge of the next line keeps to its own",
      press: { x: 103, y: 704 },
      release: { x: 199, y: 695.5 },
      strips: [{ x: 100, y: 700, width: 100, height: 10 }],
    },
    {
      name: "a drag down two lines: the first from the press, the last up to the release",
      press: { x: 125, y: 705 },
      release: { x: 135, y: 691 },
      strips: [
        { x: 120, y: 700, width: 90, height: 10 },
        { x: 100, y: 686, width: 40, height: 10 },
      ],
    },
    {
      name: "a drag up two lines reads the same",
      press: { x: 135, y: 691 },
      release: { x: 125, y: 705 },
      strips: [
        { x: 120, y: 700, width: 90, height: 10 },
        { x: 100, y: 686, width: 40, height: 10 },
      ],
    },
    {
      name: "blanks at the ends are left out",
      press: { x: 141, y: 705 },
      release: { x: 159, y: 705 },
      strips: [{ x: 140, y: 700, width: 10, height: 10 }],
    },
    { name: "a drag over no text", press: { x: 100, y: 600 }, release: { x: 300, y: 600 }, strips: [] },
    { name: "a drag between the lines", press: { x: 100, y: 698 }, release: { x: 300, y: 698 }, strips: [] },
  ])("$name", ({ press, release, strips }) => {
    const got = textStripsInPoints(runs, press, release);
    expect(got).toHaveLength(strips.length);
    got.forEach((rect, i) => {
      for (const key of ["x", "y", "width", "height"] as const) expect(rect[key]).toBeCloseTo(strips[i][key], 6);
    });
  });

  it("gathers runs of one line, however the page lists them, and skips blank runs", () => {
    const tail = { x: 220, y: 700.5, width: 30, height: 9, text: "end" };
    const lines = textLines([second, tail, first, { x: 0, y: 0, width: 5, height: 5, text: "  " }]);
    expect(lines.map((l) => l.runs.map((r) => r.text))).toEqual([["Hello world", "end"], ["Second line"]]);
    // One strip spans the line's runs the drag covers.
    const [strip] = textStripsInPoints([first, tail], { x: 205, y: 705 }, { x: 235, y: 705 });
    expect(strip.x).toBeCloseTo(200, 6);
    expect(strip.width).toBeCloseTo(40, 6);
    expect([strip.y, strip.height]).toEqual([700, 10]);
  });

  it("places glyph edges by the measured widths when a measure works, else by equal shares", () => {
    const run = { x: 0, y: 0, width: 40, height: 10, text: "Wii" };
    const measure = (text: string) => Array.from(text).reduce((w, ch) => w + (ch === "W" ? 2 : 1), 0);
    expect(glyphEdges(run, measure)).toEqual([0, 20, 30, 40]);
    glyphEdges(run, () => 0).forEach((edge, i) => expect(edge).toBeCloseTo((40 * i) / 3, 9));
  });

  it("takes the page's own glyph edges where it gives them, a put-in space filling the gap", () => {
    // Glyphs of uneven widths that equal shares would misplace.
    const run = {
      x: 0,
      y: 0,
      width: 40,
      height: 10,
      text: "Wi i",
      glyphs: [[0, 25], [26, 30], null, [33, 40]] as const,
    };
    expect(glyphSpans(run)).toEqual([
      [0, 25],
      [26, 30],
      [30, 33],
      [33, 40],
    ]);
    const [strip] = textStripsInPoints([run], { x: 27, y: 5 }, { x: 29, y: 5 });
    expect([strip.x, strip.width]).toEqual([26, 4]);
    // Edges that do not match the text are not trusted.
    expect(glyphSpans({ ...run, glyphs: [[0, 25]] })[1][0]).toBeCloseTo(10, 9);
  });

  it("keeps a raised footnote number on its line, so a drag along the line stays on it", () => {
    // A line of pdfTeX text with a footnote number raised beside "werden." (the engine's pieces).
    const line = { x: 72.4, y: 651.4, width: 162.3, height: 11.3, text: "Die Änderungen am Text werden." };
    const footnote = { x: 236.5, y: 657.6, width: 2.8, height: 5.3, text: "1 " };
    const rest = { x: 244.9, y: 651.6, width: 101.3, height: 9.8, text: "Danach prüft die Be-" };
    expect(textLines([line, footnote, rest]).map((l) => l.runs.map((r) => r.text))).toEqual([
      ["Die Änderungen am Text werden.", "1 ", "Danach prüft die Be-"],
    ]);
    // Pressed on "werden." a little above the middle, released on its last letter a little below.
    const strips = textStripsInPoints([line, footnote, rest], { x: 200, y: 660 }, { x: 230, y: 655 });
    expect(strips).toHaveLength(1);
    expect(strips[0].x + strips[0].width).toBeLessThan(236);
  });

  it.each([0, 90, 180, 270])("answers fractions of the page as shown on a page turned by %i degrees", (theta) => {
    const unrotated = { width: 595, height: 842 };
    const toShown = (p: { x: number; y: number }) => {
      const r = pointsToFractions({ ...p, width: 0, height: 0 }, theta, unrotated);
      return { x: r.x, y: r.y };
    };
    const got = textStrips(runs, toShown({ x: 123, y: 705 }), toShown({ x: 168, y: 705 }), theta, unrotated);
    const want = pointsToFractions({ x: 120, y: 700, width: 50, height: 10 }, theta, unrotated);
    expect(got).toHaveLength(1);
    for (const key of ["x", "y", "width", "height"] as const) expect(got[0][key]).toBeCloseTo(want[key], 9);
  });
});
