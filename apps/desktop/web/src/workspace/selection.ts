// What is selected: one mark, one stamp or one page object, or nothing. It
// is one value, so Delete, a colour choice and the tool settings bar act on
// exactly what shows selected.
import type { MarkKind, Selected } from "./slices/marks";
import type { WorkspaceState } from "./state";

export type { MarkKind, Selected } from "./slices/marks";

const same = (a: Selected | null, b: Selected | null) =>
  a === b ||
  (!!a &&
    !!b &&
    a.kind === b.kind &&
    a.index === b.index &&
    (a.kind !== "object" || (b.kind === "object" && a.page === b.page)));

/** Selects one thing (null: nothing); whatever was selected before is not any more. */
export function select(state: WorkspaceState, selected: Selected | null): WorkspaceState {
  return same(state.selected, selected) ? state : { ...state, selected };
}

export const clearSelection = (state: WorkspaceState): WorkspaceState => select(state, null);

/**
 * A layer's pick: the mark of `kind` at `index` alone is selected; with null
 * the selection is cleared when it is a mark of that kind.
 */
export function selectMark(state: WorkspaceState, payload: { kind: MarkKind; index: number | null }): WorkspaceState {
  const { kind, index } = payload;
  if (index !== null) return select(state, { kind, index });
  return state.selected?.kind === kind ? select(state, null) : state;
}

/** The index of the selected mark of `kind`, or null. */
export function selectedIndex(selected: Selected | null, kind: MarkKind): number | null {
  return selected && selected.kind === kind ? selected.index : null;
}

/** The selected page object {page, index}, or null. */
export function selectedObject(state: Pick<WorkspaceState, "selected">): { page: number; index: number } | null {
  const s = state.selected;
  return s && s.kind === "object" ? { page: s.page, index: s.index } : null;
}

/** Marks placed over the page (annotations, drawings, callouts, covers), as the settings bar restyles them. */
export function selectedPlaced(state: Pick<WorkspaceState, "selected">): { kind: MarkKind; index: number } | null {
  const s = state.selected;
  return s && s.kind !== "object" && s.kind !== "stamp" ? s : null;
}

/** The selection once the mark of `kind` at `index` left its list: later marks of that list moved up by one. */
export function withoutMark(state: WorkspaceState, kind: MarkKind, index: number): WorkspaceState {
  const s = state.selected;
  if (!s || s.kind !== kind) return state;
  if (s.index === index) return select(state, null);
  return s.index > index ? select(state, { kind, index: s.index - 1 }) : state;
}
