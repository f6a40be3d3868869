// The tab's signature list and the pictures the stamps and the history
// still need. Pure functions over the tab's state.
import type { PlanLists } from "../workspace/model";
import type { SignatureEntry, WorkspaceState } from "../workspace/state";

/**
 * Adds the library's pictures to the tab's list. Entries added meanwhile
 * (files, typed text, watermarks) stay; a saved signature the list holds
 * already (same key) is skipped.
 */
export function mergeLibrary(list: readonly SignatureEntry[], loaded: readonly SignatureEntry[]): SignatureEntry[] {
  const keys = new Set(list.map((entry) => entry.storeKey).filter((key) => key !== undefined));
  return [...list, ...loaded.filter((entry) => entry.storeKey === undefined || !keys.has(entry.storeKey))];
}

/** The picture ids any stamp refers to: now, in the undo and redo lists, and at opening. */
function picturesInUse(state: WorkspaceState): Set<number> {
  const used = new Set<number>();
  const add = (lists: PlanLists | null | undefined) => lists?.stamps.forEach((stamp) => used.add(stamp.signature));
  add(state.lists);
  add(state.openingSnapshot);
  for (const entry of [...state.history.history, ...state.history.redoList]) {
    if (entry.kind === "снимок") add(entry.snapshot);
  }
  if (state.watermark?.signature !== undefined) used.add(state.watermark.signature);
  return used;
}

/** Hidden pictures (typed text, watermarks, signatures taken out of the panel) no stamp needs any more. */
export function unusedHiddenPictures(state: WorkspaceState): number[] {
  const used = picturesInUse(state);
  return state.signatures.filter((entry) => entry.hidden && !used.has(entry.id)).map((entry) => entry.id);
}

/**
 * A signature taken out of the panel: its stamps leave every page at once
 * (outside the history) and the tab is marked changed. Its picture stays,
 * hidden, while the history still holds stamps of it, so undo never brings
 * back a stamp that cannot be saved.
 */
export function withoutSignature(state: WorkspaceState, id: number): WorkspaceState {
  const stamps = state.lists.stamps.filter((stamp) => stamp.signature !== id);
  const dropped = stamps.length !== state.lists.stamps.length;
  return {
    ...state,
    signatures: state.signatures.map((entry) =>
      entry.id === id ? { ...entry, hidden: true, storeKey: undefined } : entry,
    ),
    lists: dropped ? { ...state.lists, stamps } : state.lists,
    selected: dropped && state.selected?.kind === "stamp" ? null : state.selected,
    pendingSignature: state.pendingSignature === id ? null : state.pendingSignature,
    dirty: state.dirty || dropped,
  };
}
