import { describe, expect, it } from "vitest";
import type { PageObjectInfo } from "../engine/wire";
import { groupContours, groupObjects, groupTextLines, lastPairCount } from "./grouping";

const text = (index: number, x: number, t: string, extra: Partial<PageObjectInfo> = {}): PageObjectInfo => ({
  index,
  kind: "text",
  x,
  y: 100,
  width: 6 * t.length,
  height: 10,
  text: t,
  font: "Helvetica",
  fontSize: 10,
  ...extra,
});
const black = { color: [0, 0, 0] as [number, number, number], alpha: 255 };
const path = (index: number, x: number, y: number, extra: Partial<PageObjectInfo> = {}): PageObjectInfo => ({
  index,
  kind: "path",
  x,
  y,
  width: 10,
  height: 2,
  stroke: black,
  strokeWidth: 1,
  ...extra,
});
const members = (gs: { members: number[] }[]) => gs.map((g) => g.members);
const page = { widthPt: 595, heightPt: 842 };

describe("text lines", () => {
  it.each([
    [
      "letters of one word make one line, joined left to right",
      [text(0, 12, "b"), text(1, 6, "a"), text(2, 18, "c")],
      [[0, 1, 2]],
      ["abc"],
    ],
    [
      "two words farther apart than half the size stay apart",
      [text(0, 0, "ab"), text(1, 18, "cd")],
      [[0], [1]],
      ["ab", "cd"],
    ],
    [
      "sizes 0.6 pt apart never share a line",
      [text(0, 0, "a"), text(1, 6, "b", { fontSize: 10.6 })],
      [[0], [1]],
      ["a", "b"],
    ],
    ["other fonts never share a line", [text(0, 0, "a"), text(1, 6, "b", { font: "Times" })], [[0], [1]], ["a", "b"]],
    ["another baseline is another line", [text(0, 0, "a"), text(1, 6, "b", { y: 120 })], [[0], [1]], ["a", "b"]],
  ])("%s", (_, objects, expected, texts) => {
    const groups = groupTextLines(objects);
    expect(members(groups)).toEqual(expected);
    expect(groups.map((g) => g.text)).toEqual(texts);
  });

  it("keeps other kinds as groups of their own, sorted by first member", () => {
    const groups = groupTextLines([text(0, 0, "a"), path(1, 0, 0), text(2, 6, "b")]);
    expect(members(groups)).toEqual([[0, 2], [1]]);
    expect(groups[1]).toMatchObject({ kind: "path", text: "" });
  });
});

describe("contours", () => {
  it.each([
    ["touching pieces of one paint join", [path(0, 0, 0), path(1, 10.5, 0), path(2, 200, 0)], [[0, 1], [2]]],
    ["one piece alone stays", [path(0, 0, 0)], [[0]]],
    [
      "other stroke alpha never merges",
      [path(0, 0, 0), path(1, 5, 0, { stroke: { ...black, alpha: 128 } })],
      [[0], [1]],
    ],
    ["other stroke width never merges", [path(0, 0, 0), path(1, 5, 0, { strokeWidth: 2 })], [[0], [1]]],
    [
      "page-sized pieces are left alone",
      [path(0, 0, 0, { width: 700, height: 900 }), path(1, 0, 0, { width: 700, height: 900 })],
      [[0], [1]],
    ],
  ])("%s", (_, objects, expected) => {
    expect(members(groupContours(groupTextLines(objects), page))).toEqual(expected);
  });

  it("leaves a set of 501 touching pieces as 501 groups, and joins 500", () => {
    const chain = (n: number) => Array.from({ length: n }, (_, i) => path(i, i * 5, 0));
    expect(groupContours(groupTextLines(chain(501)), page)).toHaveLength(501);
    const joined = groupContours(groupTextLines(chain(500)), page);
    expect(joined).toHaveLength(1);
    expect(joined[0]).toMatchObject({ x: 0, width: 499 * 5 + 10 });
  });

  it("stops testing pairs after the budget on a dense 50,000-segment page", () => {
    // Every segment in the same few cells: far more pairs than the budget allows.
    const objects = Array.from({ length: 50_000 }, (_, i) =>
      path(i, (i % 50) * 0.4, Math.floor(i / 50) % 20, { stroke: { ...black, alpha: 1 + (i % 200) } }),
    );
    const started = performance.now();
    const a = groupObjects(objects, { width: 595, height: 842 });
    console.log(`50,000 segments grouped in ${(performance.now() - started).toFixed(0)} ms`);
    expect(lastPairCount).toBe(2_000_001);
    const b = groupObjects(objects, { width: 595, height: 842 });
    expect(members(b)).toEqual(members(a));
  }, 60_000);
});

describe("a selected line stays whole", () => {
  const brief = (o: PageObjectInfo): PageObjectInfo => ({
    index: o.index,
    kind: o.kind,
    x: o.x,
    y: o.y,
    width: o.width,
    height: o.height,
  });
  it("keeps the members when one member's full record arrives in a brief list", () => {
    const full = [text(0, 0, "a", { fontSize: 9 }), text(1, 5, "b", { font: "Times" }), text(2, 10, "c")];
    const listed = full.map(brief);
    const before = groupObjects(listed, { width: 595, height: 842 });
    const after = groupObjects([full[0], listed[1], listed[2]], { width: 595, height: 842 });
    expect(members(after)).toEqual(members(before));
    expect(members(after)).toEqual([[0, 1, 2]]);
    expect(after[0]).toMatchObject({ font: "Helvetica", text: "a" });
  });
});

describe("the Контуры switch", () => {
  it("with contours off, touching pieces of one paint stay apart while lines still form", () => {
    const objects = [path(0, 0, 0), path(1, 10, 0), text(2, 100, "a"), text(3, 106, "b")];
    const size = { width: 595, height: 842 };
    expect(members(groupObjects(objects, size, true))).toEqual([
      [0, 1],
      [2, 3],
    ]);
    expect(members(groupObjects(objects, size, false))).toEqual([[0], [1], [2, 3]]);
  });
});

describe("groups kept through changes", () => {
  const size = { width: 595, height: 842 };
  // Line A moved onto line B: fresh grouping would fold them into one line.
  const a = text(0, 10, "Short");
  const b = text(1, 20, "A longer line");
  const rule = path(2, 10, 50);
  const apart = [[0], [1], [2]];

  it("a change that touched nothing keeps every group, with boxes and text as the objects lie now", () => {
    const groups = groupObjects([a, b, rule], size, true, { members: apart, changed: new Set() });
    expect(members(groups)).toEqual(apart);
    expect(groups[0]).toMatchObject({ x: 10, width: 30, text: "Short" });
    // Without what was kept, the two lines are one.
    expect(members(groupObjects([a, b, rule], size))).toEqual([[0, 1], [2]]);
  });

  it.each([
    ["another object touched", new Set([2]), apart],
    ["the moved line's text changed", new Set([0]), apart],
    ["both lines shown again (pieces of one line)", new Set([0, 1]), [[0, 1], [2]]],
  ])("regrouping with %s joins nothing that stood apart", (_, changed, expected) => {
    expect(members(groupObjects([a, b, rule], size, true, { members: apart, changed }))).toEqual(expected);
  });

  it("a new object is grouped afresh, apart from the kept groups", () => {
    const added = text(3, 95, "!");
    const kept = { members: [[0], [1], [2]], changed: new Set([3]) };
    expect(members(groupObjects([a, b, rule, added], size, true, kept))).toEqual([[0], [1], [2], [3]]);
  });

  it("kept members the list no longer holds are left out", () => {
    expect(members(groupObjects([a, rule], size, true, { members: [[0, 1], [2]], changed: new Set() }))).toEqual([
      [0],
      [2],
    ]);
  });
});
