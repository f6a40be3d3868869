// The selected mark by key: copied into the tab's mark clipboard (a cover
// or a stamp, kept apart from the system clipboard), pasted onto the
// current page, and removed.
import { select, withoutMark } from "./selection";
import { commitLists, type WorkspaceState } from "./state";

/** The text popup opens at a point of a page (fractions from its lower-left corner). */
export const openTextDraft = (
  state: WorkspaceState,
  draft: { page: number; x: number; y: number },
): WorkspaceState => ({
  ...state,
  textDraft: draft,
});

export const closeTextDraft = (state: WorkspaceState): WorkspaceState =>
  state.textDraft === null ? state : { ...state, textDraft: null };

/** The selected cover or stamp goes into the mark clipboard. */
export function copySelectedMark(state: WorkspaceState): WorkspaceState {
  const s = state.selected;
  const markup = s?.kind === "markup" ? state.lists.markups[s.index] : undefined;
  if (markup) return { ...state, copiedMark: { kind: "markup", item: markup }, status: "Пометка скопирована" };
  const stamp = s?.kind === "stamp" ? state.lists.stamps[s.index] : undefined;
  if (stamp) return { ...state, copiedMark: { kind: "stamp", item: stamp }, status: "Подпись скопирована" };
  return state;
}

/** A copy of the copied mark on the current page, in its place there; the copy is selected. */
export function pasteMark(state: WorkspaceState): WorkspaceState {
  const copied = state.copiedMark;
  const pageKey = state.lists.pages[state.current]?.key;
  if (!copied || pageKey === undefined) return state;
  const { lists } = state;
  if (copied.kind === "markup") {
    const markups = [...lists.markups, { ...copied.item, pageKey }];
    const next = commitLists(state, { next: { ...lists, markups }, label: "Пометка вставлена" });
    return select(next, { kind: "markup", index: markups.length - 1 });
  }
  const stamps = [...lists.stamps, { ...copied.item, pageKey }];
  const next = commitLists(state, { next: { ...lists, stamps }, label: "Подпись вставлена" });
  return select(next, { kind: "stamp", index: stamps.length - 1 });
}

const without = <T>(list: readonly T[], index: number) => list.filter((_, i) => i !== index);

/**
 * Removes the selected mark (Delete): a callout, a drawing or an annotation
 * directly, a stamp or a cover as an undo step. Page objects are hidden by
 * the edit operations instead.
 */
export function removeSelectedMark(state: WorkspaceState): WorkspaceState {
  const s = state.selected;
  if (!s || s.kind === "object") return state;
  const gone = withoutMark(state, s.kind, s.index);
  switch (s.kind) {
    case "callout":
      if (!state.callouts[s.index]) return state;
      return { ...gone, callouts: without(state.callouts, s.index), dirty: true, status: "Выноска снята" };
    case "drawing":
      if (!state.drawings[s.index]) return state;
      return { ...gone, drawings: without(state.drawings, s.index), dirty: true };
    case "annotation":
      if (!state.annotations[s.index]) return state;
      return { ...gone, annotations: without(state.annotations, s.index), dirty: true, status: "Пометка снята" };
    case "stamp":
      if (!state.lists.stamps[s.index]) return state;
      return commitLists(gone, {
        next: { ...state.lists, stamps: without(state.lists.stamps, s.index) },
        label: "Подпись убрана",
      });
    case "markup":
      if (!state.lists.markups[s.index]) return state;
      return commitLists(gone, {
        next: { ...state.lists, markups: without(state.lists.markups, s.index) },
        label: "Разметка убрана",
      });
  }
}
