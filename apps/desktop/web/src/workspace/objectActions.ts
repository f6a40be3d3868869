// Edit mode's changes of the tab as pure actions `(state, payload) -> state`:
// the page-object lists and their hidden sets, the edit counters that make a
// page draw again, and the documents changed live. The edit-mode operations
// and the live queue dispatch them around the document's answers.
import type { Message } from "../i18n";
import type { PageObjectInfo } from "../engine/wire";
import { withFrame } from "./frame";
import type { ObjectOpEntry } from "./history";
import { hiddenAfter } from "./liveEdits";
import type { SourcePageId } from "./model";
import { setBusyLabel, withEntry, type WorkspaceState } from "./state";

/** Selects a page object (or none); a new selection opens the inspector again. */
export function selectObjectIn(
  state: WorkspaceState,
  selected: { page: number; index: number } | null,
): WorkspaceState {
  const next = { ...state, selected: selected && { kind: "object" as const, ...selected } };
  return selected ? withFrame(next, { inspectorClosed: false }) : next;
}

/** "Контуры": path pieces are gathered into contours, or not; the selected object is dropped. */
export const toggleContours = (state: WorkspaceState): WorkspaceState => ({
  ...selectObjectIn(state, null),
  contours: !state.contours,
});

/** A document changed live: it is saved from the open document from now on. */
export const markSourceEdited = (state: WorkspaceState, source: number): WorkspaceState =>
  state.editedSources.has(source) ? state : { ...state, editedSources: new Set([...state.editedSources, source]) };

/** A page's object list as the document answered it. */
export const objectsListed = (
  state: WorkspaceState,
  { key, objects }: { key: SourcePageId; objects: readonly PageObjectInfo[] },
): WorkspaceState => ({ ...state, objects: withEntry(state.objects, key, objects) });

/** Full records of some objects replace their brief ones; a page whose list went meanwhile stays without one. */
export function fullRecordsFetched(
  state: WorkspaceState,
  { key, full }: { key: SourcePageId; full: ReadonlyMap<number, PageObjectInfo> },
): WorkspaceState {
  const list = state.objects.get(key);
  if (!list || full.size === 0) return state;
  return objectsListed(state, { key, objects: list.map((object) => full.get(object.index) ?? object) });
}

/** A live edit is sent to a page: the busy veil names it. */
export const liveEditSent = (state: WorkspaceState, { label }: { label: Message }): WorkspaceState => ({
  ...state,
  busyLabel: label,
});

/**
 * The page after object operations were sent. When they went through
 * (`done`): its document counts as changed live, and the hidden set, the
 * list and the picture follow. An edit the document refused (`done` empty)
 * changed nothing, so nothing here changes but the busy veil.
 */
export function liveEditApplied(
  state: WorkspaceState,
  {
    key,
    source,
    done,
    objects,
  }: { key: SourcePageId; source: number; done: readonly ObjectOpEntry[]; objects?: readonly PageObjectInfo[] },
): WorkspaceState {
  if (done.length === 0) return setBusyLabel(state, null);
  const hidden = hiddenAfter(state.hiddenObjects.get(key) ?? new Set(), done);
  return {
    ...redrawn(markSourceEdited(state, source), key, objects),
    hiddenObjects: withEntry(state.hiddenObjects, key, hidden.size > 0 ? hidden : undefined),
    busyLabel: null,
  };
}

/** Text or a picture was placed on a page: its fresh object list and a new picture of it. */
export const objectPlaced = (
  state: WorkspaceState,
  { key, objects }: { key: SourcePageId; objects: readonly PageObjectInfo[] },
): WorkspaceState => redrawn(state, key, objects);

/** A placed object undo cannot take back (its step could not be recorded). */
export const placedWithoutUndo = (state: WorkspaceState): WorkspaceState => ({
  ...state,
  placedLive: state.placedLive + 1,
});

/** An object made by the document (retyped line, placed text) becomes the selected one, with a status. */
export const objectCreated = (
  state: WorkspaceState,
  { page, index, status }: { page: number; index: number; status: Message },
): WorkspaceState => ({ ...selectObjectIn(state, { page, index }), status });

/** The page changed in the document: unsaved, its list as given, its edit counter raised. */
function redrawn(state: WorkspaceState, key: SourcePageId, objects: readonly PageObjectInfo[] | undefined) {
  return {
    ...state,
    dirty: true,
    objects: withEntry(state.objects, key, objects),
    revisions: withEntry(state.revisions, key, (state.revisions.get(key) ?? 0) + 1),
  };
}
