// What the tab does with a finished text-line gesture and with moves and
// selections of annotations: pure actions on the tab's state.
import type { Rect } from "../shared/geometry";
import { sourceAt, type DrawingPoint, type PageCallout } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { sameColor } from "./colors/colorMath";
import { brushById, shiftStrokes } from "./ink/ink";
import { lineMarkFromGesture } from "./marks/records";
import { withoutMark } from "../workspace/selection";
import { unturnedMark } from "../workspace/turnedMarks";

// The page view reports marks on the page as shown; annotations, drawings
// and callouts are kept unturned (see workspace/turnedMarks).

/**
 * A finished highlight, underline, strike-out or squiggly gesture on the
 * page at plan position `page`: the annotation goes straight into the list
 * (no history entry), the tab is marked unsaved and the status says what
 * was made. Other tools change nothing here.
 */
export function drawLineMark(
  state: WorkspaceState,
  payload: { tool: string; page: number; rect: Rect },
): WorkspaceState {
  const mark = lineMarkFromGesture(payload.tool, payload.page, payload.rect, state.toolColor);
  const source = sourceAt(state.lists.pages, payload.page);
  if (!mark || !source) return state;
  const { page: _position, ...record } = mark.record;
  const turn = state.lists.pages[payload.page].rotationDeg;
  return {
    ...state,
    annotations: [...state.annotations, { ...unturnedMark(record, turn), ...source }],
    dirty: true,
    status: mark.status,
  };
}

export function moveAnnotation(
  state: WorkspaceState,
  payload: { index: number; x: number; y: number },
): WorkspaceState {
  const a = state.annotations[payload.index];
  if (!a || (a.x === payload.x && a.y === payload.y)) return state;
  const annotations = state.annotations.slice();
  annotations[payload.index] = { ...a, x: payload.x, y: payload.y };
  return { ...state, annotations, dirty: true };
}

/**
 * A finished ink stroke on plan position `page`: added to the last drawing
 * when that one lies on the same page with the same colour, width and
 * opacity as the pen, else a new drawing. Unsaved, no history entry.
 */
export function addStroke(
  state: WorkspaceState,
  payload: { page: number; stroke: readonly DrawingPoint[] },
): WorkspaceState {
  const source = sourceAt(state.lists.pages, payload.page);
  if (!source || payload.stroke.length < 2) return state;
  const color = state.toolColor;
  const width = state.penWidth;
  const opacity = brushById(state.brush).opacity;
  const turn = state.lists.pages[payload.page].rotationDeg;
  const [stroke] = unturnedMark({ strokes: [payload.stroke.map((p) => ({ x: p.x, y: p.y }))] }, turn).strokes;
  const last = state.drawings[state.drawings.length - 1];
  if (
    last &&
    last.source === source.source &&
    last.pageIndex === source.pageIndex &&
    sameColor(last.color, color) &&
    last.width === width &&
    (last.opacity ?? 1) === opacity
  ) {
    const drawings = state.drawings.slice(0, -1);
    return { ...state, drawings: [...drawings, { ...last, strokes: [...last.strokes, stroke] }], dirty: true };
  }
  return {
    ...state,
    drawings: [...state.drawings, { ...source, strokes: [stroke], color, width, opacity }],
    dirty: true,
  };
}

/** Every point of the drawing shifted by (dx, dy) page fractions, each coordinate kept within 0..1. */
export function moveDrawing(state: WorkspaceState, payload: { index: number; dx: number; dy: number }): WorkspaceState {
  const d = state.drawings[payload.index];
  if (!d || (payload.dx === 0 && payload.dy === 0)) return state;
  const drawings = state.drawings.slice();
  drawings[payload.index] = { ...d, strokes: shiftStrokes(d.strokes, payload.dx, payload.dy) };
  return { ...state, drawings, dirty: true };
}

/** A cover's lower-left corner set; the tab is marked unsaved (the move is not an undo step of its own). */
export function moveMarkup(state: WorkspaceState, payload: { index: number; x: number; y: number }): WorkspaceState {
  const m = state.lists.markups[payload.index];
  if (!m || (m.x === payload.x && m.y === payload.y)) return state;
  const markups = state.lists.markups.slice();
  markups[payload.index] = { ...m, x: payload.x, y: payload.y };
  return { ...state, lists: { ...state.lists, markups }, dirty: true };
}

/** A callout's position, size, tip or text changed; the tab is marked unsaved. */
export function changeCallout(
  state: WorkspaceState,
  payload: { index: number; patch: Partial<PageCallout> },
): WorkspaceState {
  const c = state.callouts[payload.index];
  if (!c) return state;
  const callouts = state.callouts.slice();
  callouts[payload.index] = { ...c, ...payload.patch };
  return { ...state, callouts, dirty: true };
}

export function removeCallout(state: WorkspaceState, payload: { index: number }): WorkspaceState {
  if (!state.callouts[payload.index]) return state;
  return {
    ...withoutMark(state, "callout", payload.index),
    callouts: state.callouts.filter((_, i) => i !== payload.index),
    dirty: true,
    status: "Выноска снята",
  };
}
