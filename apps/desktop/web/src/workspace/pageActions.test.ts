import { describe, expect, it } from "vitest";
import { answerField, keepObjectSelection, openPageInReader, pagesTransformed } from "./pageActions";
import { duplicatePages } from "./pageOps";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const tab = (pages: number): WorkspaceState => ({
  ...initialWorkspaceState("composer"),
  lists: {
    pages: Array.from({ length: pages }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
  nextKey: pages + 1,
});

describe("pages-mode actions", () => {
  it("opening a page from the grid reads that page, within the plan", () => {
    expect(openPageInReader(tab(10), 6)).toMatchObject({ mode: "reader", current: 6 });
    expect(openPageInReader(tab(10), 40)).toMatchObject({ mode: "reader", current: 9 });
  });

  it("a page operation keeps an object of edit mode selected and drops a mark", () => {
    const object = { ...tab(2), selected: { kind: "object" as const, page: 0, index: 3 } };
    expect(keepObjectSelection(object)).toBe(object);
    expect(keepObjectSelection({ ...tab(2), selected: { kind: "stamp", index: 0 } }).selected).toBeNull();
  });

  it("a page operation is one undo step, gives copies keys no page held, and drops a selected mark", () => {
    const state = { ...tab(3), selected: { kind: "markup" as const, index: 0 } };
    const next = pagesTransformed(state, { transform: (pages) => duplicatePages(pages, [0, 2]), label: "Дубли" });
    const keys = next.lists.pages.map((page) => page.key);
    expect(new Set(keys).size).toBe(5);
    expect(Math.max(...keys)).toBeLessThan(next.nextKey);
    expect(next.history.history).toHaveLength(1);
    expect(next).toMatchObject({ selected: null, status: "Дубли", dirty: true });
    const again = pagesTransformed(next, { transform: (pages) => duplicatePages(pages, [0]) });
    expect(again.lists.pages.at(1)!.key).toBeGreaterThanOrEqual(next.nextKey);
  });

  it("a field answered again keeps only its last answer", () => {
    const once = answerField(tab(1), { name: "ФИО", value: "Иванов" });
    const twice = answerField(answerField(once, { name: "Дата", value: "1.1" }), { name: "ФИО", value: "Петров" });
    expect(twice.fills).toEqual([
      { name: "Дата", value: "1.1" },
      { name: "ФИО", value: "Петров" },
    ]);
    expect(twice.dirty).toBe(true);
  });
});
