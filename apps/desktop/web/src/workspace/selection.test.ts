import { describe, expect, it } from "vitest";
import { placeCover } from "../annotate/coverMark";
import { drawLineMark } from "../annotate/markActions";
import { removeSelectedMark } from "./marks";
import { select, selectMark, withoutMark } from "./selection";
import { initialWorkspaceState, type WorkspaceState } from "./state";
import { chooseTool } from "./tools";

const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.05 };
const tab = (): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  lists: { pages: [{ source: 1, pageIndex: 0, rotationDeg: 0, key: 1 }], stamps: [], markups: [], cuts: new Set() },
});

describe("the one selection", () => {
  it("selecting a mark leaves nothing else selected; clearing another kind leaves it", () => {
    const state = select(tab(), { kind: "object", page: 0, index: 4 });
    const next = selectMark(state, { kind: "callout", index: 2 });
    expect(next.selected).toEqual({ kind: "callout", index: 2 });
    expect(selectMark(next, { kind: "stamp", index: null })).toBe(next);
    expect(selectMark(next, { kind: "callout", index: null }).selected).toBeNull();
    expect(select(next, { kind: "callout", index: 2 })).toBe(next);
  });

  it("a mark removed before the selected one moves the selection up with its list", () => {
    const state = select(tab(), { kind: "annotation", index: 3 });
    expect(withoutMark(state, "annotation", 1).selected).toEqual({ kind: "annotation", index: 2 });
    expect(withoutMark(state, "annotation", 3).selected).toBeNull();
    expect(withoutMark(state, "annotation", 5)).toBe(state);
    expect(withoutMark(state, "drawing", 0)).toBe(state);
  });

  it("a cover drawn after a highlight was picked is the only selected mark, and Delete removes only the cover", () => {
    let s = drawLineMark({ ...tab(), tool: "highlight" }, { tool: "highlight", page: 0, rect });
    s = chooseTool(s, "highlight");
    s = selectMark(s, { kind: "annotation", index: 0 });
    s = chooseTool(s, "cover");
    expect(s.selected).toBeNull();
    s = placeCover(s, { page: 0, rect });
    expect(s.selected).toEqual({ kind: "markup", index: 0 });
    s = removeSelectedMark(s);
    expect([s.lists.markups.length, s.annotations.length, s.selected]).toEqual([0, 1, null]);
    expect(s.status).toBe("Разметка убрана");
  });

  it("choosing a tool drops the selected mark; switching the tool off keeps what it just made selected", () => {
    const picked = select(tab(), { kind: "drawing", index: 0 });
    expect(chooseTool(picked, "highlight").selected).toBeNull();
    const placed = select({ ...tab(), tool: "cover" }, { kind: "markup", index: 0 });
    expect(chooseTool(placed, "cover")).toMatchObject({ tool: null, selected: { kind: "markup", index: 0 } });
  });
});
