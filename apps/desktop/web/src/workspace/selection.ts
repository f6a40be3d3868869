// Which mark or page object is selected.
import type { WorkspaceState } from "./state";

/** Nothing selected: no mark, no stamp, no page object. */
export function clearSelection(state: WorkspaceState): WorkspaceState {
  if (
    state.selectedAnnotation === null &&
    state.selectedDrawing === null &&
    state.selectedCallout === null &&
    state.selectedMarkup === null &&
    state.selectedStamp === null &&
    state.selectedObject === null
  )
    return state;
  return {
    ...state,
    selectedAnnotation: null,
    selectedDrawing: null,
    selectedCallout: null,
    selectedMarkup: null,
    selectedStamp: null,
    selectedObject: null,
  };
}
