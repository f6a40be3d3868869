import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { drawLineMark, moveAnnotation, selectAnnotation } from "./markActions";

const tab = (): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  lists: {
    pages: [
      { source: 7, pageIndex: 2, rotationDeg: 0, key: 1 },
      { source: 7, pageIndex: 0, rotationDeg: 90, key: 2 },
    ],
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
  selectedStamp: 4,
});
const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.02 };
const say = (text: string) => `«${text}»`;

describe("mark actions", () => {
  it("a highlight drawn on a plan position lands on its source page in the tool colour, unsaved, with its status", () => {
    const next = drawLineMark({ ...tab(), toolColor: [1, 2, 3] }, { tool: "highlight", page: 1, rect, status: say });
    expect(next.annotations).toEqual([
      { kind: "highlight", source: 7, pageIndex: 0, ...rect, color: [1, 2, 3], opacity: 0.45, contents: "" },
    ]);
    expect(next.dirty).toBe(true);
    expect(next.status).toBe("«Выделено маркером»");
    expect(next.history).toBe(tab().history);
  });

  it("changes nothing for other tools or a page outside the plan", () => {
    const state = tab();
    expect(drawLineMark(state, { tool: "draw", page: 0, rect, status: say })).toBe(state);
    expect(drawLineMark(state, { tool: "highlight", page: 5, rect, status: say })).toBe(state);
  });

  it("selecting an annotation clears the stamp selection; moving one marks the tab unsaved", () => {
    const drawn = drawLineMark(tab(), { tool: "strike", page: 0, rect, status: say });
    const selected = selectAnnotation(drawn, 0);
    expect([selected.selectedAnnotation, selected.selectedStamp]).toEqual([0, null]);
    const moved = moveAnnotation({ ...selected, dirty: false }, { index: 0, x: 0.5, y: 0.6 });
    expect(moved.annotations[0]).toMatchObject({ kind: "strikeout", x: 0.5, y: 0.6 });
    expect(moved.dirty).toBe(true);
  });
});
