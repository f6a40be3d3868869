import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../workspace/state";
import { chooseBrush, chooseColor, chooseWidth, colorForTool, toolColors } from "./styleActions";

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
    const key = {};
    let s = colorForTool({ ...tab(), tool: "draw" }, { colors: toolColors(key) });
    expect(s.toolColor).toEqual([214, 40, 32]);
    s = chooseColor(s, { color: BLUE, tab: key });
    expect(s.toolColor).toEqual(BLUE);
    s = colorForTool({ ...s, tool: "highlight" }, { colors: toolColors(key) });
    expect(s.toolColor).toEqual([255, 222, 87]);
    s = colorForTool({ ...s, tool: "draw" }, { colors: toolColors(key) });
    expect(s.toolColor).toEqual(BLUE);
    expect(toolColors({}).draw).toEqual([214, 40, 32]);
  });

  it("with a mark selected, a colour recolours it (the drawing first) and a width changes only a drawing", () => {
    const both = { ...tab(), selectedDrawing: 0, selectedCallout: 0 };
    const recoloured = chooseColor(both, { color: BLUE, tab: {} });
    expect([recoloured.drawings[0].color, recoloured.callouts[0].color, recoloured.dirty]).toEqual([
      BLUE,
      [2, 2, 2],
      true,
    ]);
    expect(chooseWidth(both, 5).drawings[0].width).toBe(5);
    const callout = { ...tab(), selectedCallout: 0 };
    expect(chooseWidth(callout, 5)).toBe(callout);
    expect(chooseWidth(tab(), 5).penWidth).toBe(5);
  });

  it("a brush sets the pen width to its own; an unknown brush is the pen", () => {
    expect([chooseBrush(tab(), "marker").brush, chooseBrush(tab(), "marker").penWidth]).toEqual(["marker", 14]);
    expect([chooseBrush(tab(), "nope").brush, chooseBrush(tab(), "nope").penWidth]).toEqual(["pen", 1.8]);
  });
});
