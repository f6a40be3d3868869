import { describe, expect, it } from "vitest";
import { answerField, keepObjectSelection, openPageInReader } from "./pageActions";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const tab = (pages: number): WorkspaceState => ({
  ...initialWorkspaceState("composer"),
  lists: {
    pages: Array.from({ length: pages }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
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
