// Colour, brush and width choices of the settings bar: they restyle the
// selected placed mark when there is one, else set the current tool's pen.
// Each tool keeps its own colour for the life of the tab.
import type { Rgb } from "../engine/editPlan";
import { selectedPlaced } from "../workspace/selection";
import type { WorkspaceState } from "../workspace/state";
import { brushById } from "./ink/ink";
import { patchAt } from "./marks/selection";

/** Recolours the selected placed mark, else sets the current tool's own colour. */
export function chooseColor(state: WorkspaceState, color: Rgb): WorkspaceState {
  const first = selectedPlaced(state);
  if (first) {
    switch (first.kind) {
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
  return { ...state, toolColors: { ...state.toolColors, [state.tool ?? "highlight"]: color } };
}

/** Sets the selected drawing's width (nothing for another selected mark), else the pen width. */
export function chooseWidth(state: WorkspaceState, width: number): WorkspaceState {
  const first = selectedPlaced(state);
  if (first) {
    if (first.kind !== "drawing") return state;
    return { ...state, drawings: patchAt(state.drawings, first.index, { width }), dirty: true };
  }
  return { ...state, penWidth: width };
}

/** A brush chosen: the pen takes its width. */
export function chooseBrush(state: WorkspaceState, id: string): WorkspaceState {
  const brush = brushById(id);
  return { ...state, brush: brush.id, penWidth: brush.width };
}
