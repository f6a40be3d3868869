import { describe, expect, it } from "vitest";
import type { PlannedPage } from "../engine/editPlan";
import {
  cleanIndices,
  deletePages,
  duplicatePages,
  insertPages,
  keepPages,
  movePages,
  pageIndexMapping,
  pagesOfDocument,
  remapCuts,
  remapPages,
  rotatePages,
  splitByCuts,
} from "./pageOps";

const pages = (n: number) => pagesOfDocument(1, n);
const order = (list: PlannedPage[]) => list.map((p) => p.pageIndex);

describe("index cleaning", () => {
  it.each([
    [[3, 1, 1, -1, 2.5, 9, 0], 5, [0, 1, 3]],
    [[], 5, []],
    [[0], 0, []],
  ])("%j in a list of %i gives %j", (indices, length, expected) => {
    expect(cleanIndices(indices, length)).toEqual(expected);
  });
});

describe("page operations", () => {
  it.each([
    ["move 1,2 to 4", (p: PlannedPage[]) => movePages(p, [1, 2], 4), [0, 3, 1, 2, 4]],
    ["move 1,2 to 0", (p: PlannedPage[]) => movePages(p, [1, 2], 0), [1, 2, 0, 3, 4]],
    ["move 0 past the end", (p: PlannedPage[]) => movePages(p, [0], 99), [1, 2, 3, 4, 0]],
    ["move nothing", (p: PlannedPage[]) => movePages(p, [], 2), [0, 1, 2, 3, 4]],
    ["move 4,0 to 2 (unsorted)", (p: PlannedPage[]) => movePages(p, [4, 0], 2), [1, 0, 4, 2, 3]],
    ["delete 1,3", (p: PlannedPage[]) => deletePages(p, [3, 1]), [0, 2, 4]],
    ["keep 3,1", (p: PlannedPage[]) => keepPages(p, [3, 1]), [1, 3]],
    ["duplicate 0,2", (p: PlannedPage[]) => duplicatePages(p, [0, 2]), [0, 1, 2, 0, 2, 3, 4]],
    ["duplicate nothing", (p: PlannedPage[]) => duplicatePages(p, []), [0, 1, 2, 3, 4]],
    ["insert at -3", (p: PlannedPage[]) => insertPages(p, -3, pagesOfDocument(2, 1)), [0, 0, 1, 2, 3, 4]],
  ])("%s", (_name, transform, expected) => {
    expect(order(transform(pages(5)))).toEqual(expected);
  });

  it.each([
    [270, 90, 0],
    [0, -90, 270],
    [90, 180, 270],
    [0, 44, 0],
    [0, 46, 90],
    [180, -450, 90],
  ])("turning a page of %i by %i gives %i", (from, by, expected) => {
    const list = [{ source: 1, pageIndex: 0, rotationDeg: from }];
    expect(rotatePages(list, [0], by)[0].rotationDeg).toBe(expected);
  });

  it("keeps untouched page objects and extra members", () => {
    const list = [
      { source: 1, pageIndex: 0, rotationDeg: 0, key: 7 },
      { source: 1, pageIndex: 1, rotationDeg: 0, key: 8 },
    ];
    const turned = rotatePages(list, [1], 90);
    expect(turned[0]).toBe(list[0]);
    expect(turned[1]).toEqual({ source: 1, pageIndex: 1, rotationDeg: 90, key: 8 });
  });
});

describe("mapping marks through an operation", () => {
  it("a stamp on a duplicated page stays on the first copy", () => {
    const mapping = pageIndexMapping(pages(4), (p) => duplicatePages(p, [0, 2]));
    expect([0, 1, 2, 3].map(mapping)).toEqual([0, 1, 2, 5]);
    const stamps = [{ page: 0 }, { page: 3 }];
    expect(remapPages(stamps, mapping)).toEqual([{ page: 0 }, { page: 5 }]);
  });

  it("deleting the page before a cut moves the cut; a deleted or first cut goes", () => {
    const deleteFirst = pageIndexMapping(pages(5), (p) => deletePages(p, [1]));
    expect([...remapCuts([2, 1, 3], deleteFirst)].sort()).toEqual([1, 2]);
    const deleteZero = pageIndexMapping(pages(5), (p) => deletePages(p, [0]));
    expect([...remapCuts([1], deleteZero)]).toEqual([]);
  });
});

describe("splitting by cuts", () => {
  it("cuts at 2 and 5 of 7 pages give three parts; a stamp on 3 is on page 0 of the second", () => {
    const parts = splitByCuts(pages(7), [{ page: 3, id: "s" }], [{ page: 6, id: "m" }], [5, 2, 2]);
    expect(parts.map((part) => order(part.pages))).toEqual([
      [0, 1],
      [2, 3, 4],
      [5, 6],
    ]);
    expect(parts[1].stamps).toEqual([{ page: 1, id: "s" }]);
    expect(parts[2].markups).toEqual([{ page: 1, id: "m" }]);
  });

  it.each([[[0]], [[7]], [[]], [[-1, 1.5]]])("cuts %j give one part", (cuts) => {
    expect(splitByCuts(pages(7), [], [], cuts)).toHaveLength(1);
  });
});
