// The notes panel's list and the side column's marks list, and what picking,
// rewriting and removing an entry does to the tab: pure actions on its state.
import { firstPositionOf, positionsByKey } from "../workspace/model";
import { showPage, type WorkspaceState } from "../workspace/state";
import { select, selectedIndex, withoutMark, type Selected } from "../workspace/selection";
import { marksList, notesList, type MarkItem, type NoteItem } from "./marks/lists";
import { removeCallout } from "./markActions";

/** The notes and callouts of the tab with their plan positions; marks on pages left out of the plan are not listed. */
export function tabNotes(state: Pick<WorkspaceState, "annotations" | "callouts" | "lists">): NoteItem[] {
  const { pages } = state.lists;
  const placed = <T extends { source: number; pageIndex: number }>(list: readonly T[]) =>
    list.map((m) => ({ ...m, page: firstPositionOf(pages, m) }));
  return notesList(placed(state.annotations), placed(state.callouts)).filter((item) => item.page >= 0);
}

/** The entry shown active: the selected callout or annotation. */
export function activeNote(selected: Selected | null): { source: NoteItem["source"]; index: number } | null {
  const callout = selectedIndex(selected, "callout");
  if (callout !== null) return { source: "callout", index: callout };
  const annotation = selectedIndex(selected, "annotation");
  return annotation !== null ? { source: "note", index: annotation } : null;
}

/** A picked entry: its page becomes current and it alone is selected. */
export function pickNote(state: WorkspaceState, item: NoteItem): WorkspaceState {
  const selected = select(state, { kind: item.source === "callout" ? "callout" : "annotation", index: item.index });
  return showPage(selected, item.page);
}

export function editNote(state: WorkspaceState, payload: { item: NoteItem; text: string }): WorkspaceState {
  const { item, text } = payload;
  const done = { dirty: true, status: "Примечание переписано" };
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

export function removeNote(state: WorkspaceState, payload: { item: NoteItem }): WorkspaceState {
  const { item } = payload;
  if (item.source === "callout") return removeCallout(state, { index: item.index });
  if (!state.annotations[item.index]) return state;
  return {
    ...withoutMark(state, "annotation", item.index),
    annotations: state.annotations.filter((_, i) => i !== item.index),
    dirty: true,
    status: "Примечание снято",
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

/** The marks list's active entry: the selected annotation, callout, markup or drawing. */
export function activeMark(selected: Selected | null): { source: MarkItem["source"]; index: number } | null {
  if (!selected || selected.kind === "object" || selected.kind === "stamp") return null;
  return { source: selected.kind, index: selected.index };
}

/** A picked entry of the marks list: its page becomes current and it alone is selected. */
export function pickMark(state: WorkspaceState, item: Pick<MarkItem, "source" | "index" | "page">): WorkspaceState {
  return showPage(select(state, { kind: item.source, index: item.index }), item.page);
}
