import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import type { ToolId } from "../workspace/tools";
import { changeCallout, removeCallout } from "./markActions";
import { submitTextMark } from "./textMarks";

const tab = (tool: ToolId, x = 0.2): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  lists: { pages: [{ source: 4, pageIndex: 3, rotationDeg: 0, key: 1 }], stamps: [], markups: [], cuts: new Set() },
  tool,
  toolColor: [10, 20, 30],
  textDraft: { page: 0, x, y: 0.5 },
  selected: { kind: "markup", index: 2 },
});

describe("text marks", () => {
  it("a note lands at the clicked point with the text, selected, the tool off", () => {
    const next = submitTextMark(tab("note"), { text: "проверить" });
    expect(next.annotations).toEqual([
      {
        kind: "note",
        source: 4,
        pageIndex: 3,
        x: 0.2,
        y: 0.5,
        width: 0,
        height: 0,
        color: [10, 20, 30],
        opacity: 1,
        contents: "проверить",
      },
    ]);
    expect([next.selected, next.tool, next.textDraft, next.dirty]).toEqual([
      { kind: "annotation", index: 0 },
      null,
      null,
      true,
    ]);
    expect(next.status).toBe("Записка оставлена");
  });

  it("a callout sits beside the point (left of it past the middle) with its tip on the point; a blank text only closes the popup", () => {
    const right = submitTextMark(tab("callout", 0.2), { text: "здесь" });
    expect(right.callouts[0]).toMatchObject({
      source: 4,
      pageIndex: 3,
      x: 0.22,
      width: 0.3,
      tip: [0.2, 0.5],
      contents: "здесь",
      color: [10, 20, 30],
    });
    expect(right.callouts[0].y).toBeCloseTo(0.54, 9);
    expect([right.selected, right.tool, right.status]).toEqual([
      { kind: "callout", index: 0 },
      null,
      "Выноска поставлена",
    ]);
    const left = submitTextMark(tab("callout", 0.8), { text: "здесь" });
    expect(left.callouts[0].x).toBeCloseTo(0.48, 9);
    const blank = submitTextMark(tab("callout"), { text: "  " });
    expect([blank.callouts.length, blank.textDraft, blank.tool]).toEqual([0, null, "callout"]);
  });

  it("other tools are not finished here", () => {
    const state = tab("text");
    expect(submitTextMark(state, { text: "x" })).toBe(state);
  });

  it("a callout changed keeps the rest; removed, it reports and clears the selection", () => {
    const placed = submitTextMark(tab("callout"), { text: "здесь" });
    const moved = changeCallout({ ...placed, dirty: false }, { index: 0, patch: { x: 0.1, tip: [0.9, 0.9] } });
    expect(moved.callouts[0]).toMatchObject({ x: 0.1, tip: [0.9, 0.9], contents: "здесь" });
    expect(moved.dirty).toBe(true);
    const removed = removeCallout(moved, { index: 0 });
    expect([removed.callouts.length, removed.selected, removed.status]).toEqual([0, null, "Выноска снята"]);
  });
});
