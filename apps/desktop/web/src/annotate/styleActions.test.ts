import { describe, expect, it } from "vitest";
import { createStore } from "../shared/store";
import { settle } from "../workspace/invariants";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { chooseTool } from "../workspace/tools";
import { chooseBrush, chooseColor, chooseWidth } from "./styleActions";

const BLUE: [number, number, number] = [0, 0, 255];
const tab = (): WorkspaceState => ({
  ...initialWorkspaceState("annotate"),
  drawings: [{ source: 1, pageIndex: 0, strokes: [], color: [1, 1, 1], width: 2 }],
  callouts: [
    { source: 1, pageIndex: 0, x: 0, y: 0, width: 0.3, height: 0.1, tip: null, color: [2, 2, 2], contents: "" },
  ],
});

describe("tool settings choices", () => {
  it("each tool keeps its own colour for the tab: a colour chosen for the pen is the pen's when the tool comes back", () => {
    const store = createStore(tab(), settle);
    store.dispatch(chooseTool, "draw");
    expect(store.get().toolColor).toEqual([214, 40, 32]);
    store.dispatch(chooseColor, BLUE);
    expect(store.get().toolColor).toEqual(BLUE);
    store.dispatch(chooseTool, "highlight");
    expect(store.get().toolColor).toEqual([255, 222, 87]);
    store.dispatch(chooseTool, "draw");
    expect(store.get().toolColor).toEqual(BLUE);
    expect(tab().toolColors.draw).toEqual([214, 40, 32]);
  });

  it("with a mark selected, a colour recolours it and a width changes only a drawing", () => {
    const both: WorkspaceState = { ...tab(), selected: { kind: "drawing", index: 0 } };
    const recoloured = chooseColor(both, BLUE);
    expect([recoloured.drawings[0].color, recoloured.callouts[0].color, recoloured.dirty]).toEqual([
      BLUE,
      [2, 2, 2],
      true,
    ]);
    expect(chooseWidth(both, 5).drawings[0].width).toBe(5);
    const callout: WorkspaceState = { ...tab(), selected: { kind: "callout", index: 0 } };
    expect(chooseWidth(callout, 5)).toBe(callout);
    expect(chooseWidth(tab(), 5).penWidth).toBe(5);
  });

  it("a brush sets the pen width to its own; an unknown brush is the pen", () => {
    expect([chooseBrush(tab(), "marker").brush, chooseBrush(tab(), "marker").penWidth]).toEqual(["marker", 14]);
    expect([chooseBrush(tab(), "nope").brush, chooseBrush(tab(), "nope").penWidth]).toEqual(["pen", 1.8]);
  });
});
