// What the tab does with a finished text-line gesture and with moves and
// selections of annotations: pure actions on the tab's state.
import type { Rect } from "../shared/geometry";
import { sourceAt } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { markFromGesture } from "./marks/records";
import { selectMark } from "./marks/selection";

/**
 * A finished highlight, underline, strike-out or squiggly gesture on the
 * page at plan position `page`: the annotation goes straight into the list
 * (no history entry), the tab is marked unsaved and the status says what
 * was made. Other tools change nothing here.
 */
export function drawLineMark(state: WorkspaceState, payload: { tool: string; page: number; rect: Rect; status: (text: string) => string }): WorkspaceState {
  const mark = markFromGesture(payload.tool, payload.page, payload.rect, state.toolColor);
  const source = sourceAt(state.lists.pages, payload.page);
  if (!mark || mark.list !== "annotations" || !source) return state;
  const { page: _position, ...record } = mark.record;
  return {
    ...state,
    annotations: [...state.annotations, { ...record, ...source }],
    dirty: true,
    status: payload.status(mark.status),
  };
}

export function selectAnnotation(state: WorkspaceState, index: number | null): WorkspaceState {
  return selectMark(state, "annotation", index);
}

export function moveAnnotation(state: WorkspaceState, payload: { index: number; x: number; y: number }): WorkspaceState {
  const a = state.annotations[payload.index];
  if (!a || (a.x === payload.x && a.y === payload.y)) return state;
  const annotations = state.annotations.slice();
  annotations[payload.index] = { ...a, x: payload.x, y: payload.y };
  return { ...state, annotations, dirty: true };
}
