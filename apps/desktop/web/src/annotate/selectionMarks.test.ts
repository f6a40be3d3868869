import { describe, expect, it } from "vitest";
import { rotateRect, type Rect } from "../shared/geometry";
import { createStore } from "../shared/store";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { documentSummary } from "../testing/builders";
import { joinLineStrips, markFromStrips, stripOf, type SelectionStrip } from "./selectionMarks";

const turnFractions = (rect: Rect, deg: number) => rotateRect(rect, deg, 1, 1);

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
      { page: 0, rect: { ...rect, y: 0.6 } },
    ]);
    expect(store.get().annotations.map((a) => a.kind)).toEqual(["underline", "underline"]);
  });

  // "better than ug" as a page printed a glyph at a time gives it: a strip per glyph, over two lines.
  const glyphs = (text: string, x: number, y: number): SelectionStrip[] =>
    [...text].map((_, i) => ({ page: 0, rect: { x: x + i * 0.012, y, width: 0.01, height: 0.015 } }));
  const strips = [...glyphs("better", 0.6, 0.8), ...glyphs("than ug", 0.1, 0.78)];

  it.each([0, 90, 180, 270])("strips of one line make one mark, on a page turned %i degrees", (turn) => {
    const onTurned = (list: SelectionStrip[]) =>
      list.map(({ page, rect }) => ({ page, rect: turnFractions(rect, turn) }));
    const joined = joinLineStrips(onTurned(strips), () => ({
      turn,
      shown: turn % 180 ? { width: 842, height: 595 } : { width: 595, height: 842 },
    }));
    const upright = joined.map(({ rect }) => turnFractions(rect, (360 - turn) % 360));
    expect(upright).toHaveLength(2);
    const near = (a: number, b: number) => expect(a).toBeCloseTo(b, 6);
    near(upright[0].x, 0.6);
    near(upright[0].width, 5 * 0.012 + 0.01);
    near(upright[1].x, 0.1);
    near(upright[1].width, 6 * 0.012 + 0.01);
    near(upright[1].y, 0.78);
    near(upright[1].height, 0.015);
  });

  it("a selection over every glyph of a line marks it once, in the tool's kind", () => {
    const store = createStore<WorkspaceState>({
      ...initialWorkspaceState("annotate"),
      documents: new Map([[1, documentSummary(1)]]),
      lists: { pages: [{ source: 1, pageIndex: 0, rotationDeg: 0, key: 1 }], stamps: [], markups: [], cuts: new Set() },
    });
    markFromStrips(store, "strike", strips);
    expect(store.get().annotations.map((a) => a.kind)).toEqual(["strikeout", "strikeout"]);
  });

  it("a strip far along the line, or back at its start, begins a mark of its own", () => {
    const frame = () => ({ turn: 0, shown: { width: 595, height: 842 } });
    const line = { page: 0, rect: { x: 0.1, y: 0.5, width: 0.2, height: 0.02 } };
    const far = { page: 0, rect: { x: 0.5, y: 0.5, width: 0.1, height: 0.02 } };
    const lower = { page: 0, rect: { x: 0.1, y: 0.47, width: 0.2, height: 0.02 } };
    const otherPage = { ...line, page: 1 };
    expect(joinLineStrips([line, far, lower, otherPage], frame)).toHaveLength(4);
  });
});
