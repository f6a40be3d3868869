// Colour, brush and width choices of the settings bar: they restyle the
// selected placed mark when there is one, else set the current tool's pen.
// Each tool keeps its own colour for the life of the tab.
import type { Rgb } from "../engine/editPlan";
import type { WorkspaceState } from "../workspace/state";
import { brushById } from "./ink/ink";
import { firstSelectedPlaced, patchAt } from "./marks/selection";
import { INITIAL_TOOL_COLORS, toolColorOf } from "./marks/palettes";

export type ToolColors = Readonly<Record<string, Rgb>>;

/** The tab's tool colours, kept beside its store. */
const colorsByTab = new WeakMap<object, ToolColors>();

export function toolColors(tab: object): ToolColors {
  return colorsByTab.get(tab) ?? INITIAL_TOOL_COLORS;
}

/** The current colour after a tool switch: that tool's own. */
export function colorForTool(state: WorkspaceState, payload: { colors: ToolColors }): WorkspaceState {
  const color = toolColorOf(state.tool, payload.colors);
  return state.toolColor === color ? state : { ...state, toolColor: color };
}

/** Recolours the first selected placed mark, else sets the current tool's colour. */
export function chooseColor(state: WorkspaceState, payload: { color: Rgb; tab: object }): WorkspaceState {
  const { color } = payload;
  const first = firstSelectedPlaced(state);
  if (first) {
    switch (first.source) {
      case "drawing":
        return { ...state, drawings: patchAt(state.drawings, first.index, { color }), dirty: true };
      case "callout":
        return { ...state, callouts: patchAt(state.callouts, first.index, { color }), dirty: true };
      case "annotation":
        return { ...state, annotations: patchAt(state.annotations, first.index, { color }), dirty: true };
      case "markup":
        return {
          ...state,
          lists: { ...state.lists, markups: patchAt(state.lists.markups, first.index, { color }) },
          dirty: true,
        };
    }
  }
  colorsByTab.set(payload.tab, { ...toolColors(payload.tab), [state.tool ?? "highlight"]: color });
  return { ...state, toolColor: color };
}

/** Sets the selected drawing's width (nothing for another selected mark), else the pen width. */
export function chooseWidth(state: WorkspaceState, width: number): WorkspaceState {
  const first = firstSelectedPlaced(state);
  if (first) {
    if (first.source !== "drawing") return state;
    return { ...state, drawings: patchAt(state.drawings, first.index, { width }), dirty: true };
  }
  return { ...state, penWidth: width };
}

/** A brush chosen: the pen takes its width. */
export function chooseBrush(state: WorkspaceState, id: string): WorkspaceState {
  const brush = brushById(id);
  return { ...state, brush: brush.id, penWidth: brush.width };
}
