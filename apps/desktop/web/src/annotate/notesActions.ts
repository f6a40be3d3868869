// The notes panel's list and the side column's marks list, and what picking,
// rewriting and removing an entry does to the tab: pure actions on its state.
import { firstPositionOf, positionsByKey } from "../workspace/model";
import type { WorkspaceState } from "../workspace/state";
import { marksList, notesList, type MarkItem, type NoteItem } from "./marks/lists";
import { selectMark, type MarkSelection } from "./marks/selection";
import { removeCallout } from "./markActions";

/** The notes and callouts of the tab with their plan positions; marks on pages left out of the plan are not listed. */
export function tabNotes(state: Pick<WorkspaceState, "annotations" | "callouts" | "lists">): NoteItem[] {
  const { pages } = state.lists;
  const placed = <T extends { source: number; pageIndex: number }>(list: readonly T[]) =>
    list.map((m) => ({ ...m, page: firstPositionOf(pages, m) }));
  return notesList(placed(state.annotations), placed(state.callouts)).filter((item) => item.page >= 0);
}

/** The entry shown active: the selected callout, else the selected annotation. */
export function activeNote(
  state: Pick<WorkspaceState, "selectedCallout" | "selectedAnnotation">,
): { source: NoteItem["source"]; index: number } | null {
  if (state.selectedCallout !== null) return { source: "callout", index: state.selectedCallout };
  if (state.selectedAnnotation !== null) return { source: "note", index: state.selectedAnnotation };
  return null;
}

export function pickNote(state: WorkspaceState, item: NoteItem): WorkspaceState {
  const selected = selectMark(state, item.source === "callout" ? "callout" : "annotation", item.index);
  return { ...selected, current: item.page };
}

export function editNote(
  state: WorkspaceState,
  payload: { item: NoteItem; text: string; status: (text: string) => string },
): WorkspaceState {
  const { item, text } = payload;
  const done = { dirty: true, status: payload.status("Примечание переписано") };
  if (item.source === "callout") {
    if (!state.callouts[item.index]) return state;
    return {
      ...state,
      callouts: state.callouts.map((c, i) => (i === item.index ? { ...c, contents: text } : c)),
      ...done,
    };
  }
  if (!state.annotations[item.index]) return state;
  return {
    ...state,
    annotations: state.annotations.map((a, i) => (i === item.index ? { ...a, contents: text } : a)),
    ...done,
  };
}

export function removeNote(
  state: WorkspaceState,
  payload: { item: NoteItem; status: (text: string) => string },
): WorkspaceState {
  const { item } = payload;
  if (item.source === "callout") return removeCallout(state, { index: item.index, status: payload.status });
  if (!state.annotations[item.index]) return state;
  return {
    ...state,
    annotations: state.annotations.filter((_, i) => i !== item.index),
    selectedAnnotation: null,
    dirty: true,
    status: payload.status("Примечание снято"),
  };
}

/** Every placed mark of the tab for the side column's marks list, with plan positions. */
export function tabMarks(state: Pick<WorkspaceState, "annotations" | "callouts" | "drawings" | "lists">): MarkItem[] {
  const { pages } = state.lists;
  const placed = <T extends { source: number; pageIndex: number }>(list: readonly T[]) =>
    list.map((m) => ({ ...m, page: firstPositionOf(pages, m) }));
  const where = positionsByKey(pages);
  const markups = state.lists.markups.map((m) => ({ ...m, page: where.get(m.pageKey) ?? -1 }));
  return marksList({
    annotations: placed(state.annotations),
    callouts: placed(state.callouts),
    markups,
    drawings: placed(state.drawings),
  }).filter((item) => item.page >= 0);
}

/** The marks list's active entry: the selected annotation, else callout, else markup, else drawing. */
export function activeMark(sel: MarkSelection): { source: MarkItem["source"]; index: number } | null {
  if (sel.selectedAnnotation !== null) return { source: "annotation", index: sel.selectedAnnotation };
  if (sel.selectedCallout !== null) return { source: "callout", index: sel.selectedCallout };
  if (sel.selectedMarkup !== null) return { source: "markup", index: sel.selectedMarkup };
  if (sel.selectedDrawing !== null) return { source: "drawing", index: sel.selectedDrawing };
  return null;
}

/** A picked entry of the marks list: its page becomes current and it alone is selected. */
export function pickMark(state: WorkspaceState, item: Pick<MarkItem, "source" | "index" | "page">): WorkspaceState {
  return {
    ...selectMark(state, item.source, item.index),
    ...(item.source === "markup" ? { selectedStamp: null } : {}),
    current: item.page,
  };
}
