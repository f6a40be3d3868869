import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { addStroke, drawLineMark, moveAnnotation, moveDrawing, moveMarkup } from "./markActions";
import { selectMark } from "../workspace/selection";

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
  selected: { kind: "stamp", index: 4 },
});
const rect = { x: 0.1, y: 0.2, width: 0.3, height: 0.02 };

describe("mark actions", () => {
  it("a highlight drawn on a plan position lands on its source page in the tool colour, unsaved, with its status", () => {
    const next = drawLineMark({ ...tab(), toolColor: [1, 2, 3] }, { tool: "highlight", page: 1, rect });
    // That page is shown turned a quarter right: the highlight is kept as the document shows the page.
    const unturned = { x: 1 - rect.y - rect.height, y: rect.x, width: rect.height, height: rect.width };
    expect(next.annotations).toHaveLength(1);
    expect(next.annotations[0]).toMatchObject({ kind: "highlight", source: 7, pageIndex: 0, color: [1, 2, 3] });
    expect(next.annotations[0]).toMatchObject({ opacity: 0.45, contents: "" });
    for (const side of ["x", "y", "width", "height"] as const)
      expect(next.annotations[0][side]).toBeCloseTo(unturned[side]);
    expect(next.dirty).toBe(true);
    expect(next.status).toBe("Выделено маркером");
    expect(next.history).toBe(tab().history);
  });

  it("changes nothing for other tools or a page outside the plan", () => {
    const state = tab();
    expect(drawLineMark(state, { tool: "draw", page: 0, rect })).toBe(state);
    expect(drawLineMark(state, { tool: "highlight", page: 5, rect })).toBe(state);
  });

  it("selecting an annotation clears the stamp selection; moving one marks the tab unsaved", () => {
    const drawn = drawLineMark(tab(), { tool: "strike", page: 0, rect });
    const selected = selectMark(drawn, { kind: "annotation", index: 0 });
    expect(selected.selected).toEqual({ kind: "annotation", index: 0 });
    const moved = moveAnnotation({ ...selected, dirty: false }, { index: 0, x: 0.5, y: 0.6 });
    expect(moved.annotations[0]).toMatchObject({ kind: "strikeout", x: 0.5, y: 0.6 });
    expect(moved.dirty).toBe(true);
  });

  it("strokes in a row with the same pen on one page form one drawing; a new width, colour or page starts another", () => {
    const line = [
      { x: 0.1, y: 0.1 },
      { x: 0.2, y: 0.3 },
    ];
    let s = addStroke({ ...tab(), toolColor: [214, 40, 32], penWidth: 1.8, brush: "pen" }, { page: 0, stroke: line });
    s = addStroke(s, { page: 0, stroke: line });
    expect(s.drawings).toHaveLength(1);
    expect(s.drawings[0]).toMatchObject({ source: 7, pageIndex: 2, color: [214, 40, 32], width: 1.8, opacity: 1 });
    expect(s.drawings[0].strokes).toHaveLength(2);
    expect(s.dirty).toBe(true);
    s = addStroke({ ...s, penWidth: 3 }, { page: 0, stroke: line });
    s = addStroke({ ...s, toolColor: [0, 0, 0] }, { page: 0, stroke: line });
    s = addStroke(s, { page: 1, stroke: line });
    s = addStroke({ ...s, brush: "marker" }, { page: 1, stroke: line });
    expect(s.drawings.map((d) => [d.pageIndex, d.width, d.strokes.length, d.opacity])).toEqual([
      [2, 1.8, 2, 1],
      [2, 3, 1, 1],
      [2, 3, 1, 1],
      [0, 3, 1, 1],
      [0, 3, 1, 0.35],
    ]);
    expect(addStroke(s, { page: 9, stroke: line })).toBe(s);
  });

  it("a drawing dragged past the edge stops whole at it, keeping its shape; selecting it clears the others", () => {
    const line = [
      { x: 0.1, y: 0.9 },
      { x: 0.5, y: 0.5 },
    ];
    const s = selectMark(addStroke(tab(), { page: 0, stroke: line }), { kind: "drawing", index: 0 });
    expect(s.selected).toEqual({ kind: "drawing", index: 0 });
    const moved = moveDrawing(s, { index: 0, dx: -0.2, dy: 0.2 });
    const [a, b] = moved.drawings[0].strokes[0];
    expect([a.x, a.y]).toEqual([0, 1]);
    expect(b.x).toBeCloseTo(0.4, 12);
    expect(b.y).toBeCloseTo(0.6, 12);
  });

  it("moving a cover keeps it in the plan lists and marks the tab unsaved", () => {
    const state = {
      ...tab(),
      lists: {
        ...tab().lists,
        markups: [
          {
            kind: "cover" as const,
            pageKey: 1,
            x: 0,
            y: 0,
            width: 0.1,
            height: 0.1,
            color: [255, 255, 255] as [number, number, number],
            opacity: 1,
          },
        ],
      },
    };
    const moved = moveMarkup(state, { index: 0, x: 0.4, y: 0.5 });
    expect(moved.lists.markups[0]).toMatchObject({ x: 0.4, y: 0.5, pageKey: 1 });
    expect(moved.dirty).toBe(true);
    expect(moved.history).toBe(state.history);
  });
});
