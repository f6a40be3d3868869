import { describe, expect, it } from "vitest";
import {
  activate,
  addEmpty,
  guardAll,
  initialTabs,
  isEmptyTab,
  mayCloseTab,
  openBlank,
  openFiles,
  removeTab,
  setTitle,
  tabName,
  type CloseAnswer,
  type TabsState,
} from "./tabs";

const ids = (state: TabsState) => state.tabs.map((tab) => tab.id);
const shown = (state: TabsState, id: number, name: string) => setTitle(state, id, `${name} — TavorinPDF`);

describe("tab names", () => {
  it.each([
    ["• a.pdf — TavorinPDF", "a.pdf"],
    ["a.pdf и ещё 2 — TavorinPDF", "a.pdf и ещё 2"],
    ["a.pdf and 2 more — TavorinPDF", "a.pdf and 2 more"],
    ["план — эскиз.pdf — TavorinPDF", "план — эскиз.pdf"],
    ["TavorinPDF", ""],
    ["", ""],
    ["a—b.pdf", ""],
  ])("%j names the tab %j", (title, name) => {
    expect(tabName(title)).toBe(name);
  });
});

describe("tabs from files", () => {
  it("files apart replace the only empty tab, the first new one active", () => {
    const state = openFiles(initialTabs(), ["/a.pdf", "/b.pdf"], false);
    expect(ids(state)).toEqual([2, 3]);
    expect(state.active).toBe(2);
    expect(state.tabs.map((tab) => tab.paths)).toEqual([["/a.pdf"], ["/b.pdf"]]);
  });

  it("a tab that shows a document stays; together makes one merged tab", () => {
    const first = shown(initialTabs(), 1, "x.pdf");
    const state = openFiles(first, ["/a.pdf", "/b.pdf"], true);
    expect(ids(state)).toEqual([1, 2]);
    expect(state.tabs[1]).toMatchObject({ paths: ["/a.pdf", "/b.pdf"], склейка: true });
    expect(state.active).toBe(2);
  });

  it("a tab made for files or a blank document is never empty; + always adds", () => {
    let state = openFiles(initialTabs(), ["/a.pdf"], false);
    expect(isEmptyTab(state.tabs[0])).toBe(false);
    state = openBlank(state);
    expect(state.tabs.map((tab) => tab.blank)).toEqual([false, true]);
    state = addEmpty(addEmpty(state));
    expect(ids(state)).toEqual([2, 3, 4, 5]);
    expect(state.active).toBe(5);
    // A blank tab replaces every empty tab.
    state = openBlank(state);
    expect(ids(state)).toEqual([2, 3, 6]);
  });

  it("a title is stored only when it changed", () => {
    const state = initialTabs();
    expect(setTitle(state, 1, "")).toBe(state);
    expect(setTitle(state, 1, "TavorinPDF").tabs[0].title).toBe("TavorinPDF");
  });
});

describe("closing tabs", () => {
  const five = () => activate(addEmpty(addEmpty(addEmpty(addEmpty(initialTabs())))), 3);

  it("closing the active third of five activates the former fourth", () => {
    const state = removeTab(five(), 3);
    expect(ids(state)).toEqual([1, 2, 4, 5]);
    expect(state.active).toBe(4);
  });

  it("closing the active last activates the new last; an inactive one keeps the active", () => {
    expect(removeTab(activate(five(), 5), 5).active).toBe(4);
    expect(removeTab(five(), 1).active).toBe(3);
  });

  it("closing the only tab leaves one new empty tab", () => {
    const state = removeTab(initialTabs(), 1);
    expect(state.tabs).toEqual([{ id: 2, paths: null, title: "", склейка: false, blank: false }]);
    expect(state.active).toBe(2);
  });
});

describe("close questions", () => {
  const asking = (answers: Record<number, CloseAnswer>, saves: Record<number, boolean> = {}) => {
    const asked: number[] = [];
    const saved: number[] = [];
    return {
      asked,
      saved,
      questions: {
        ask: async (id: number) => (asked.push(id), answers[id]),
        save: async (id: number) => (saved.push(id), saves[id] ?? false),
      },
    };
  };

  it.each<[CloseAnswer, boolean, boolean]>([
    ["cancel", true, false],
    ["discard", false, true],
    ["save", true, true],
    ["save", false, false],
  ])("%s (save works: %s) lets the tab close: %s", async (answer, saveWorks, closes) => {
    const { questions } = asking({ 7: answer }, { 7: saveWorks });
    expect(await mayCloseTab(7, questions)).toBe(closes);
  });

  it("the window guard asks A then B; a failed save of A stops before B", async () => {
    const both = asking({ 1: "discard", 2: "discard" });
    expect(await guardAll([1, 2], () => true, both.questions)).toBe(true);
    expect(both.asked).toEqual([1, 2]);

    const failed = asking({ 1: "save", 2: "discard" }, { 1: false });
    expect(await guardAll([1, 2], () => true, failed.questions)).toBe(false);
    expect(failed.asked).toEqual([1]);
  });

  it("cancel on the second keeps the window; a tab saved meanwhile is not asked", async () => {
    const second = asking({ 1: "discard", 2: "cancel" });
    expect(await guardAll([1, 2], () => true, second.questions)).toBe(false);
    const skipped = asking({ 2: "discard" });
    expect(await guardAll([1, 2], (id) => id === 2, skipped.questions)).toBe(true);
    expect(skipped.asked).toEqual([2]);
  });
});
