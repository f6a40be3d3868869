import { describe, expect, it } from "vitest";
import { translator } from "../i18n";
import { documentSummary } from "../testing";
import { fractionsToPoints, pointsToBox, turnedSize } from "../shared/geometry";
import { dragMarks, markRect, snapshotRect } from "./dragRects";
import { accumulateWheel, pinchStep } from "./gestures";
import { computeLayout, currentFromScroll, mountedRange, type ViewPage } from "./layout";
import { linkTitle, safeLinkUrl } from "./links";
import { hitsByPage } from "./PageDressing";
import { joinRuns, runSeparator, runStretch } from "./textRuns";

const pages = (n: number, rotationDeg = 0): ViewPage[] =>
  Array.from({ length: n }, (_, pageIndex) => ({ source: 1, pageIndex, rotationDeg }));
const docs = (n: number) => new Map([[1, documentSummary(n)]]);
const layoutOf = (n: number, options: Partial<Parameters<typeof computeLayout>[0]> = {}) =>
  computeLayout({
    plan: pages(n),
    documents: docs(n),
    zoom: "fit-page",
    layout: "continuous",
    viewWidth: 1000,
    viewHeight: 800,
    current: 0,
    ...options,
  });

describe("fit numbers", () => {
  it.each([
    { zoom: "fit-page" as const, scale: 752 / 842, width: 531.5, height: 752 },
    { zoom: "fit-width" as const, scale: 1.6, width: 952, height: 1347.2 },
    { zoom: 2, scale: 2, width: 1190, height: 1684 },
  ])("an A4 page in a 1000 x 800 view at $zoom", ({ zoom, scale, width, height }) => {
    const [item] = layoutOf(1, { zoom }).items;
    expect(item.scale).toBeCloseTo(scale, 6);
    expect(item.width).toBeCloseTo(width, 0);
    expect(item.height).toBeCloseTo(height, 0);
  });

  it("swaps the size of a page turned by the plan, and stands in A4 for an unknown page", () => {
    const layout = computeLayout({
      plan: [
        { source: 1, pageIndex: 0, rotationDeg: 90 },
        { source: 9, pageIndex: 0, rotationDeg: 0 },
      ],
      documents: new Map([[1, documentSummary([[600, 800]])]]),
      zoom: 1,
      layout: "continuous",
      viewWidth: 1000,
      viewHeight: 800,
      current: 0,
    });
    expect(layout.items.map((i) => [i.shownWidthPt, i.shownHeightPt])).toEqual([
      [800, 600],
      [595, 842],
    ]);
    expect(layout.items.map((i) => i.top)).toEqual([24, 24 + 600 + 24]);
    // After the last page: room for its whole shadow, more than the gap.
    expect(layout.height).toBe(24 + 600 + 24 + 842 + 39);
  });

  it.each([
    { what: "pages taller than the view", n: 3, zoom: "fit-width" as const, height: 24 + 3 * (1347.2 + 24) + 15 },
    { what: "a page fitted whole", n: 1, zoom: "fit-page" as const, height: 800 },
    { what: "a page almost as high as the view", n: 1, zoom: 0.88, height: 800 },
    { what: "a small page", n: 1, zoom: 0.5, height: 24 + 421 + 39 },
  ])("the canvas after $what leaves room for the last shadow without scrolling for it", ({ n, zoom, height }) => {
    expect(layoutOf(n, { zoom }).height).toBeCloseTo(height, 6);
  });
});

describe("two-page rows", () => {
  const rows = (n: number) => {
    const { items } = layoutOf(n, { layout: "two" });
    const byTop = new Map<number, string[]>();
    items.forEach((item, i) =>
      byTop.set(item.top, [...(byTop.get(item.top) ?? []), `${i + 1}${item.side < 0 ? "L" : "R"}`]),
    );
    return [...byTop.values()];
  };
  it.each([
    [5, [["1R"], ["2L", "3R"], ["4L", "5R"]]],
    [2, [["1R"], ["2L"]]],
    [1, [["1R"]]],
  ])("%i pages", (n, expected) => expect(rows(n)).toEqual(expected));

  it("fits two columns with 12 px between them", () => {
    expect(layoutOf(1, { layout: "two", zoom: "fit-width" }).items[0].scale).toBeCloseTo((952 / 2 - 12) / 595, 6);
  });
});

describe("mounted band and current page", () => {
  // 20 pages at scale 1: 842 high, 866 apart, the first at 24; page 1's bottom + 12 is at 878.
  const { items } = layoutOf(20, { zoom: 1 });

  it.each([
    { scrollTop: 0, height: 800, range: [0, 1] },
    { scrollTop: 866 * 10, height: 800, range: [9, 11] },
    { scrollTop: 100_000, height: 800, range: [0, 0] },
  ])("scrolled to $scrollTop mounts $range", ({ scrollTop, height, range }) => {
    expect(mountedRange(items, scrollTop, height, "continuous", 0)).toEqual(range);
  });

  it("mounts only the current page in the single layout", () => {
    expect(mountedRange(items, 0, 800, "single", 7)).toEqual([7, 7]);
  });

  it.each([
    { scrollTop: 0, current: 0 },
    { scrollTop: 677, current: 0 },
    { scrollTop: 678, current: 1 },
    { scrollTop: 1e9, current: 19 },
  ])("a probe line 200 px down at $scrollTop makes page $current current", ({ scrollTop, current }) => {
    expect(currentFromScroll(items, scrollTop, 800)).toBe(current);
  });

  it("puts a single page's top below the gap and sizes the canvas to it", () => {
    const single = layoutOf(3, { layout: "single", current: 2, zoom: 1 });
    expect(single.items[2].top).toBe(24);
    expect(single.height).toBe(842 + 24 + 39);
  });
});

describe("the wheel and pinch", () => {
  it.each([
    { deltas: [30, 15], steps: [0, -1] },
    { deltas: [-39], steps: [0] },
    { deltas: [-25, -25, -25], steps: [0, 1, 0] },
    { deltas: [120], steps: [-1] },
  ])("deltas $deltas make steps $steps", ({ deltas, steps }) => {
    let sum = 0;
    const made = deltas.map((d) => {
      const next = accumulateWheel(sum, d);
      sum = next.sum;
      return next.step;
    });
    expect(made).toEqual(steps);
  });

  it.each([
    [130, 100, 1],
    [110, 100, 0],
    [80, 100, -1],
    [90, 0, 0],
  ])("two fingers %i apart after %i give %i", (distance, reference, step) =>
    expect(pinchStep(distance, reference)).toBe(step),
  );
});

describe("links", () => {
  it.each([
    ["https://example.org/a", "https://example.org/a"],
    ["  HTTP://Example.org  ", "HTTP://Example.org"],
    ["mailto:someone@example.org", "mailto:someone@example.org"],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["example.org/relative", null],
    ["   ", null],
  ])("%j opens as %j", (address, accepted) => expect(safeLinkUrl(address)).toBe(accepted));

  it("names a page target by its number counted from 1", () => {
    expect(linkTitle({ kind: "page", page: 4 })).toBe("Страница 5");
    expect(linkTitle({ kind: "uri", uri: "https://example.org" })).toBe("https://example.org");
    expect(linkTitle({ kind: "page", page: 4 }, translator("en"))).toBe("Page 5");
  });
});

describe("text runs", () => {
  const run = (x: number, y: number, width: number, height: number, text = "w") => ({ x, y, width, height, text });

  it.each([
    { name: "a word after a gap", next: run(113, 700, 20, 10), sep: " " },
    { name: "a touching piece", next: run(111, 701, 20, 10), sep: "" },
    { name: "the next line", next: run(10, 686, 100, 10), sep: "\n" },
    { name: "a smaller piece on the same line", next: run(120, 702, 10, 4), sep: " " },
    { name: "a full stop drawn apart, at the foot of the line", next: run(111, 700, 2, 1.8, "."), sep: "" },
    { name: "a piece beginning with its own space", next: run(118, 700, 20, 10, " w"), sep: "" },
  ])("$name", ({ next, sep }) => expect(runSeparator(run(10, 700, 100, 10), next)).toBe(sep));

  it("reads a line printed a glyph at a time, its spaces drawn with the glyphs, as its words", () => {
    // The first line of a Chromium print: every glyph a piece, each as high as its own ink, "e " carrying its space.
    const glyphs = [
      run(100.7, 673.5, 13.3, 14.8, "E"),
      run(115.0, 673.5, 12.1, 10.5, "x"),
      run(127.7, 673.2, 11.7, 11.1, "a"),
      run(140.5, 673.5, 20.0, 10.8, "m"),
      run(161.5, 669.4, 12.7, 15.0, "p"),
      run(175.7, 673.5, 6.4, 15.4, "l"),
      run(183.4, 673.2, 11.0, 11.1, "e "),
      run(203.1, 673.2, 12.7, 15.7, "d"),
      run(217.1, 673.2, 11.7, 11.1, "o"),
      run(230.4, 673.2, 10.5, 11.1, "c"),
      run(242.2, 673.2, 13.4, 10.8, "u"),
      run(257.0, 673.5, 20.0, 10.8, "m"),
      run(278.6, 673.2, 11.1, 11.1, "e"),
      run(291.3, 673.5, 2.5, 2.5, "."),
    ];
    expect(joinRuns(glyphs)).toBe("Example docume.");
  });

  it("joins runs into lines and words when copied", () => {
    expect(joinRuns([run(10, 700, 30, 10, "Hello"), run(45, 700, 30, 10, "world"), run(10, 680, 30, 10, "Next")])).toBe(
      "Hello world\nNext",
    );
  });

  it.each([
    { measured: 5, stretch: 2 },
    { measured: 0, stretch: 1 },
    { measured: NaN, stretch: 1 },
    { measured: 1e-6, stretch: 20 },
    { measured: 1e6, stretch: 0.05 },
  ])("a 100 x 10 run measuring $measured px per px of font size is stretched by $stretch", ({ measured, stretch }) => {
    expect(runStretch(run(0, 0, 100, 10), measured)).toBe(stretch);
  });
});

describe("drag rectangles", () => {
  const paper = { width: 400, height: 800 };
  const shownHeightPt = 800;

  it("reports a snapshot from 8 px either way, from the top-left corner", () => {
    expect(snapshotRect({ left: 0, top: 0, width: 7, height: 100 }, paper)).toBeNull();
    expect(snapshotRect({ left: 40, top: 80, width: 8, height: 8 }, paper)).toEqual({
      x: 0.1,
      y: 0.1,
      width: 0.02,
      height: 0.01,
    });
  });

  it.each([
    {
      kind: "highlight" as const,
      box: { left: 40, top: 80, width: 200, height: 40 },
      rect: { x: 0.1, y: 0.85, width: 0.5, height: 0.05 },
    },
    {
      kind: "cover" as const,
      box: { left: 40, top: 80, width: 3, height: 10 },
      rect: { x: 0.09875, y: 0.8875, width: 0.01, height: 0.0125 },
    },
    {
      kind: "highlight" as const,
      box: { left: 40, top: 80, width: 200, height: 0 },
      rect: { x: 0.1, y: 0.8975, width: 0.5, height: 0.005 },
    },
    {
      kind: "underline" as const,
      box: { left: 40, top: 80, width: 200, height: 40 },
      rect: { x: 0.1, y: 0.85, width: 0.5, height: 2.2 / 800 },
    },
    {
      kind: "strike" as const,
      box: { left: 40, top: 80, width: 200, height: 40 },
      rect: { x: 0.1, y: 0.875 - 1.1 / 800, width: 0.5, height: 2.2 / 800 },
    },
    { kind: "squiggly" as const, box: { left: 0, top: 0, width: 3, height: 3 }, rect: null },
  ])("a $kind drag of $box.width x $box.height px over no text, never thinner than 4 px", ({ kind, box, rect }) => {
    const got = markRect(kind, box, paper, shownHeightPt);
    if (rect === null) return expect(got).toBeNull();
    for (const key of ["x", "y", "width", "height"] as const) expect(got![key]).toBeCloseTo(rect[key], 10);
  });
});

describe("marks of a drag over the page's text", () => {
  // A page of 400 x 800 points shown at one pixel a point.
  const paper = { width: 400, height: 800 };
  const unrotated = paper;
  const line = { x: 100, y: 700, width: 110, height: 10, text: "Hello world" };
  const small = { x: 100, y: 400, width: 30, height: 3, text: "tiny" };
  const text = { runs: [line, small], theta: 0, unrotated };
  const along = (y: number) => ({
    box: { left: 123, top: y, width: 45, height: 0 },
    ends: { from: { x: 123, y }, to: { x: 168, y } },
  });
  const frac = (x: number, y: number, width: number, height: number) => ({
    x: x / 400,
    y: y / 800,
    width: width / 400,
    height: height / 800,
  });

  it.each([
    {
      name: "a highlight along a line covers its glyphs",
      kind: "highlight" as const,
      y: 95,
      want: frac(120, 700, 50, 10),
    },
    { name: "an underline lies at the line's foot", kind: "underline" as const, y: 95, want: frac(120, 700, 50, 2.2) },
    { name: "a strike crosses the line's middle", kind: "strike" as const, y: 95, want: frac(120, 703.9, 50, 2.2) },
    {
      name: "a highlight over no text keeps the drag, 4 px high",
      kind: "highlight" as const,
      y: 300,
      want: frac(123, 498, 45, 4),
    },
    {
      name: "a highlight of small print is 4 px high",
      kind: "highlight" as const,
      y: 398.5,
      want: frac(122.5, 399.5, 7.5, 4),
    },
  ])("$name", ({ kind, y, want }) => {
    const { box, ends } = along(y);
    const got = dragMarks(kind, box, paper, ends, 800, text, () => 0);
    expect(got).toHaveLength(1);
    for (const key of ["x", "y", "width", "height"] as const) expect(got[0][key]).toBeCloseTo(want[key], 9);
  });

  it.each([90, 270])(
    "on a page turned by %i, lines lie along the text at its foot or middle, as on the page unturned",
    (theta) => {
      const shown = turnedSize(unrotated, theta);
      // One pixel a point: the drag along the line in the page's own points, shown turned.
      const at = (x: number, y: number) => {
        const box = pointsToBox({ x, y, width: 0, height: 0 }, theta, unrotated, 1);
        return { x: box.left, y: box.top };
      };
      const ends = { from: at(123, 705), to: at(168, 705) };
      const box = {
        left: Math.min(ends.from.x, ends.to.x),
        top: Math.min(ends.from.y, ends.to.y),
        width: Math.abs(ends.to.x - ends.from.x),
        height: Math.abs(ends.to.y - ends.from.y),
      };
      const turned = { ...text, theta };
      for (const [kind, want] of [
        ["underline", { x: 120, y: 700, width: 50, height: 2.2 }],
        ["squiggly", { x: 120, y: 700, width: 50, height: 2.2 }],
        ["strike", { x: 120, y: 703.9, width: 50, height: 2.2 }],
        ["highlight", { x: 120, y: 700, width: 50, height: 10 }],
      ] as const) {
        const got = dragMarks(kind, box, shown, ends, shown.height, turned, () => 0);
        expect(got).toHaveLength(1);
        const inPoints = fractionsToPoints(got[0], theta, shown);
        for (const key of ["x", "y", "width", "height"] as const)
          expect(inPoints[key], `${kind} ${key}`).toBeCloseTo(want[key], 6);
      }
    },
  );

  it("makes nothing of a press without a drag, over text or not", () => {
    const ends = { from: { x: 130, y: 95 }, to: { x: 132, y: 96 } };
    expect(dragMarks("highlight", { left: 130, top: 95, width: 2, height: 1 }, paper, ends, 800, text)).toEqual([]);
  });
});

describe("hits by page", () => {
  const hit = (page: number) => ({ page, x: 0, y: 0, width: 1, height: 1, context: `${page}` });

  it("gives each page its hits with their places in the whole list, and every page without hits one empty list", () => {
    const on = hitsByPage([hit(2), hit(2), hit(5), hit(2)]);
    expect(on(2).map((h) => h.index)).toEqual([0, 1, 3]);
    expect(on(5)).toEqual([{ hit: hit(5), index: 2 }]);
    expect(on(0)).toEqual([]);
    expect(on(0)).toBe(on(4));
    expect(hitsByPage(undefined)(0)).toBe(on(0));
  });
});
