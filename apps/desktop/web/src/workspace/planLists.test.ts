import { describe, expect, it } from "vitest";
import type { PlanLists, PlacedStamp } from "./model";
import { cutPositions, stampsWithPositions } from "./model";
import { deletePages, duplicatePages, keepPages, movePages, pagesOfDocument, rotatePages } from "./pageOps";
import { keyPages, toggleCut, transformLists, type KeySource, type PageTransform } from "./planLists";

function tab(count: number, stampsOn: number[] = [], cutsAt: number[] = []) {
  const keys: KeySource = { next: 1 };
  const pages = keyPages(pagesOfDocument(1, count), keys);
  const stamps: PlacedStamp[] = stampsOn.map((p) => ({
    signature: p,
    pageKey: pages[p].key,
    x: 0,
    y: 0,
    width: 0.1,
    rotationDeg: 0,
    opacity: 1,
  }));
  const lists: PlanLists = { pages, stamps, markups: [], cuts: new Set(cutsAt.map((k) => pages[k].key)) };
  return { lists, keys };
}

const order = (lists: PlanLists) => lists.pages.map((p) => p.pageIndex);
const stampPages = (lists: PlanLists) => stampsWithPositions(lists).map((s) => [s.signature, s.page]);

describe("page operations on the tab's lists", () => {
  it.each<[string, PageTransform, number[], number[][], number[]]>([
    // name, transform, page order, [stamp (its source page), position], cut positions
    [
      "move 1,2 to 4",
      (p) => movePages(p, [1, 2], 4),
      [0, 3, 1, 2, 4],
      [
        [1, 2],
        [3, 1],
      ],
      [1],
    ],
    ["delete page 1", (p) => deletePages(p, [1]), [0, 2, 3, 4], [[3, 2]], [2]],
    ["delete the cut page", (p) => deletePages(p, [3]), [0, 1, 2, 4], [[1, 1]], []],
    [
      "delete page 0: nothing lands on 0",
      (p) => deletePages(p, [0]),
      [1, 2, 3, 4],
      [
        [1, 0],
        [3, 2],
      ],
      [2],
    ],
    [
      "keep 3,1",
      (p) => keepPages(p, [3, 1]),
      [1, 3],
      [
        [1, 0],
        [3, 1],
      ],
      [1],
    ],
    [
      "duplicate 1,3",
      (p) => duplicatePages(p, [1, 3]),
      [0, 1, 2, 3, 1, 3, 4],
      [
        [1, 1],
        [3, 3],
      ],
      [3],
    ],
  ])("%s", (_name, transform, pagesAfter, stampsAfter, cutsAfter) => {
    const { lists, keys } = tab(5, [1, 3], [3]);
    const next = transformLists(lists, transform, keys);
    expect(order(next)).toEqual(pagesAfter);
    expect(stampPages(next)).toEqual(stampsAfter);
    expect(cutPositions(next)).toEqual(cutsAfter);
  });

  it("gives copies fresh keys and keeps every key unique", () => {
    const { lists, keys } = tab(3);
    const next = transformLists(lists, (p) => duplicatePages(p, [0, 1, 2]), keys);
    expect(new Set(next.pages.map((p) => p.key)).size).toBe(6);
    expect(next.pages.slice(0, 3)).toEqual(lists.pages);
  });

  it("moving or turning pages shares the stamp, markup and cut lists", () => {
    const { lists, keys } = tab(5, [1, 3], [3]);
    const transforms: PageTransform[] = [(p) => movePages(p, [4], 0), (p) => rotatePages(p, [0, 1], 90)];
    for (const transform of transforms) {
      const next = transformLists(lists, transform, keys);
      expect(next.stamps).toBe(lists.stamps);
      expect(next.markups).toBe(lists.markups);
      expect(next.cuts).toBe(lists.cuts);
    }
  });

  it("toggles a cut at a position, never at 0", () => {
    const { lists } = tab(4);
    const once = toggleCut(lists, 2);
    expect(cutPositions(once)).toEqual([2]);
    expect(cutPositions(toggleCut(once, 2))).toEqual([]);
    expect(toggleCut(lists, 0)).toBe(lists);
    expect(toggleCut(lists, 9)).toBe(lists);
  });
});

describe("records given by plan position", () => {
  it("tie to the document page or the planned page shown there", async () => {
    const { tiedToKey, tiedToSource } = await import("./model");
    const { lists } = tab(3);
    const moved = transformLists(lists, (p) => movePages(p, [2], 0), { next: 10 });
    expect(tiedToSource(moved.pages, { page: 0, contents: "x" })).toEqual({ contents: "x", source: 1, pageIndex: 2 });
    expect(tiedToKey(moved.pages, { page: 0, x: 1 })).toEqual({ x: 1, pageKey: lists.pages[2].key });
    expect(tiedToSource(moved.pages, { page: 3 })).toBeNull();
  });
});
