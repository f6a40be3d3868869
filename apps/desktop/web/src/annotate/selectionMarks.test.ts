import { describe, expect, it } from "vitest";
import { createStore } from "../shared/store";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { markFromStrips, stripOf } from "./selectionMarks";

const papers = [
  { page: 0, box: { left: 100, top: 0, width: 200, height: 400 } },
  { page: 1, box: { left: 100, top: 420, width: 200, height: 400 } },
];

describe("marks from the text selection", () => {
  it("a client rectangle becomes a strip of the page holding its centre, in fractions from the lower-left corner", () => {
    expect(stripOf({ left: 120, top: 100, width: 50, height: 20 }, papers)).toEqual({
      page: 0,
      rect: { x: 0.1, y: 0.7, width: 0.25, height: 0.05 },
    });
    expect(stripOf({ left: 120, top: 430, width: 50, height: 20 }, papers)?.page).toBe(1);
    expect(stripOf({ left: 120, top: 405, width: 50, height: 10 }, papers)).toBeNull();
    expect(stripOf({ left: 120, top: 100, width: 0.4, height: 20 }, papers)).toBeNull();
  });

  it("each strip becomes a mark of the tool; without strips the status asks for a selection", () => {
    const store = createStore<WorkspaceState>({
      ...initialWorkspaceState("annotate"),
      lists: { pages: [{ source: 1, pageIndex: 0, rotationDeg: 0, key: 1 }], stamps: [], markups: [], cuts: new Set() },
    });
    markFromStrips(store, "underline", null);
    expect(store.get().status).toBe("Сначала выделите текст на странице");
    const rect = { x: 0.1, y: 0.7, width: 0.25, height: 0.05 };
    markFromStrips(store, "underline", [
      { page: 0, rect },
      { page: 0, rect },
    ]);
    expect(store.get().annotations.map((a) => a.kind)).toEqual(["underline", "underline"]);
  });
});
