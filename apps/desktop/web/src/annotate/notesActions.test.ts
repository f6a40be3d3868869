import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { activeMark, activeNote, editNote, pickMark, pickNote, removeNote, tabMarks, tabNotes } from "./notesActions";

const base = { x: 0.1, y: 0.1, width: 0, height: 0, color: [1, 2, 3] as [number, number, number], opacity: 1 };
const tab = (): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  lists: {
    pages: [
      { source: 1, pageIndex: 1, rotationDeg: 0, key: 1 },
      { source: 1, pageIndex: 0, rotationDeg: 0, key: 2 },
    ],
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
  annotations: [
    { ...base, kind: "note", source: 1, pageIndex: 0, contents: "" },
    { ...base, kind: "highlight", source: 1, pageIndex: 1, contents: "  " },
    { ...base, kind: "highlight", source: 1, pageIndex: 1, contents: "важно" },
    { ...base, kind: "note", source: 1, pageIndex: 7, contents: "страница убрана" },
  ],
  callouts: [
    { source: 1, pageIndex: 1, x: 0, y: 0, width: 0.3, height: 0.1, tip: null, color: [0, 0, 0], contents: "выноска" },
  ],
});

describe("notes panel", () => {
  it("lists notes and worded annotations, then callouts, by plan position; marks off the plan are left out", () => {
    expect(tabNotes(tab()).map((n) => [n.source, n.index, n.page])).toEqual([
      ["note", 2, 0],
      ["callout", 0, 0],
      ["note", 0, 1],
    ]);
  });

  it("picking goes to the page and selects the entry alone; the active entry is the callout first", () => {
    const [, callout, note] = tabNotes(tab());
    const picked = pickNote({ ...tab(), selected: { kind: "annotation", index: 0 } }, callout);
    expect([picked.current, picked.selected]).toEqual([0, { kind: "callout", index: 0 }]);
    expect(activeNote(picked.selected)).toEqual({ source: "callout", index: 0 });
    expect(activeNote(pickNote(picked, note).selected)).toEqual({ source: "note", index: 0 });
  });

  it("rewriting and removing report and mark the tab unsaved", () => {
    const [worded, callout] = tabNotes(tab());
    const edited = editNote(tab(), { item: worded, text: "ещё важнее" });
    expect([edited.annotations[2].contents, edited.dirty, edited.status]).toEqual([
      "ещё важнее",
      true,
      "Примечание переписано",
    ]);
    const removed = removeNote({ ...tab(), selected: { kind: "annotation", index: 2 } }, { item: worded });
    expect([removed.annotations.length, removed.selected, removed.status]).toEqual([3, null, "Примечание снято"]);
    expect(removeNote(tab(), { item: callout }).callouts).toEqual([]);
  });
});

describe("marks list", () => {
  it("lists every placed mark by plan position; picking selects it alone and goes to its page", () => {
    const state: WorkspaceState = {
      ...tab(),
      drawings: [
        {
          source: 1,
          pageIndex: 0,
          strokes: [
            [
              { x: 0, y: 0 },
              { x: 1, y: 1 },
            ],
          ],
          color: [0, 0, 0],
          width: 2,
        },
      ],
      lists: {
        ...tab().lists,
        markups: [
          { kind: "cover", pageKey: 2, x: 0, y: 0, width: 0.1, height: 0.1, color: [255, 255, 255], opacity: 1 },
        ],
      },
    };
    const items = tabMarks(state);
    expect(items.map((m) => [m.source, m.index, m.page, m.kind])).toEqual([
      ["annotation", 1, 0, "Выделение"],
      ["annotation", 2, 0, "Выделение"],
      ["callout", 0, 0, "Выноска"],
      ["annotation", 0, 1, "Записка"],
      ["markup", 0, 1, "Замазка"],
      ["drawing", 0, 1, "Рисунок"],
    ]);
    const picked = pickMark({ ...state, selected: { kind: "stamp", index: 3 } }, items[4]);
    expect([picked.current, picked.selected]).toEqual([1, { kind: "markup", index: 0 }]);
    expect(activeMark(picked.selected)).toEqual({ source: "markup", index: 0 });
  });
});
