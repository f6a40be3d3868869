// The state of one document tab, made of the slices in slices/, and the
// pure actions `(state, payload) -> state` that reach across them.
// Asynchronous work (engine calls, dialogs) lives in the workspace
// controller, which dispatches these actions with its results.
import type { Message } from "../i18n";
import { pushEntry, snapshotEntry } from "./history";
import type { PlanLists, SourcePageId } from "./model";
import { initialDocumentSlice, type DocumentSlice } from "./slices/document";
import { initialFrameSlice, type FrameSlice } from "./slices/frame";
import { initialMarksSlice, type MarksSlice, type Selected } from "./slices/marks";
import { initialPlanSlice, type PlanSlice } from "./slices/plan";
import { initialSearchSlice, type SearchSlice } from "./slices/search";
import { initialSignatureSlice, type SignatureSlice } from "./slices/signatures";
import { initialViewSlice, type Mode, type ViewSlice } from "./slices/view";
import { initialWorkSlice, type WorkSlice } from "./slices/work";

export type { Input, ListedField, OpenMode } from "./slices/document";
export { fileName, formKey, inputFor } from "./slices/document";
export type { TextDraft } from "./slices/marks";
export type { SignatureEntry } from "./slices/signatures";
export type { Mode, PageLayout, Zoom } from "./slices/view";
export type { OpenFailure, PasswordPrompt } from "./slices/work";

/** One tab's state: its slices, each typed (with its starting value) in slices/. */
export type WorkspaceState = DocumentSlice &
  PlanSlice &
  ViewSlice &
  MarksSlice &
  SignatureSlice &
  FrameSlice &
  WorkSlice &
  SearchSlice;

export function initialWorkspaceState(mode: Mode = "reader"): WorkspaceState {
  return {
    ...initialDocumentSlice(),
    ...initialPlanSlice(),
    ...initialViewSlice(mode),
    ...initialMarksSlice(),
    ...initialSignatureSlice(),
    ...initialFrameSlice(),
    ...initialWorkSlice(),
    ...initialSearchSlice(),
  };
}

/** A message for the status line. */
export const setStatus = (state: WorkspaceState, status: Message): WorkspaceState =>
  state.status === status ? state : { ...state, status };

/** A failure for the error line. */
export const setError = (state: WorkspaceState, error: Message): WorkspaceState =>
  state.error === error ? state : { ...state, error };

/** Something asked for went through: its message shows and the last failure is cleared. */
export const succeeded = (state: WorkspaceState, status: Message): WorkspaceState =>
  setStatus(setError(state, ""), status);

/** The tab's changes were written: nothing is left to save, and the status says where and how much. */
export const saved = (state: WorkspaceState, status: Message): WorkspaceState => ({ ...state, dirty: false, status });

/** Work that the tab waits for begins (the label names it on the busy veil). */
export const startBusy = (state: WorkspaceState, label: Message | null = null): WorkspaceState => ({
  ...state,
  busy: true,
  busyLabel: label,
  busyStep: null,
});

/** Work the user asked for begins: the last failure is cleared and the busy veil names the work. */
export const beginWork = (state: WorkspaceState, label: Message | null): WorkspaceState =>
  startBusy(setError(state, ""), label);

/** The work ended: its message goes to the status line, or its failure to the error line. */
export function workEnded(state: WorkspaceState, outcome: { status?: Message; error?: Message }): WorkspaceState {
  return {
    ...endBusy(state),
    ...(outcome.status ? { status: outcome.status } : {}),
    ...(outcome.error ? { error: outcome.error } : {}),
  };
}

/** The busy veil names the work under way, or nothing. */
export const setBusyLabel = (state: WorkspaceState, busyLabel: Message | null): WorkspaceState =>
  state.busyLabel === busyLabel ? state : { ...state, busyLabel };

/** The step of the work under way, while the tab is busy. */
export const setBusyStep = (state: WorkspaceState, busyStep: Message | null): WorkspaceState =>
  !state.busy || state.busyStep === busyStep ? state : { ...state, busyStep };

/** No page of the pages mode is selected. */
export const clearPageSelection = (state: WorkspaceState): WorkspaceState =>
  state.selection.size === 0 ? state : { ...state, selection: new Set() };

export const endBusy = (state: WorkspaceState): WorkspaceState => ({
  ...state,
  busy: false,
  busyLabel: null,
  busyStep: null,
});

export function clampCurrent(current: number, pageCount: number): number {
  return Math.max(0, Math.min(current, pageCount - 1));
}

/**
 * A page becomes current by something other than the reader's scrolling: the
 * page view is asked to go there (a new request), also when it is the page
 * already current, which the reader may have scrolled into. With `hit`, the
 * view is asked to show that search hit on the page instead of its top.
 */
export const showPage = (state: WorkspaceState, page: number, hit?: number): WorkspaceState => ({
  ...state,
  current: page,
  goTo: hit === undefined ? { page, seq: state.goTo.seq + 1 } : { page, seq: state.goTo.seq + 1, hit },
});

/** The current page kept within a plan of `pageCount` pages (the view goes to it only when that moves it). */
export function keepCurrentIn(state: WorkspaceState, pageCount: number): WorkspaceState {
  const kept = clampCurrent(state.current, pageCount);
  return kept === state.current ? state : showPage(state, kept);
}

/** Records the four lists before a change, then sets them; a label becomes the status. */
export function commitLists(state: WorkspaceState, payload: { next: PlanLists; label?: Message }): WorkspaceState {
  const { next, label } = payload;
  return {
    ...keepCurrentIn(state, next.pages.length),
    history: pushEntry(state.history, snapshotEntry(state.lists, label)),
    lists: next,
    dirty: true,
    status: label !== undefined ? label : state.status,
  };
}

/** Puts four lists back; page, stamp and markup selections are cleared. */
export function restoreLists(state: WorkspaceState, snapshot: PlanLists): WorkspaceState {
  return {
    ...keepCurrentIn(state, snapshot.pages.length),
    lists: snapshot,
    dirty: true,
    selection: new Set(),
    selected: selectedAfterRestore(state.selected),
  };
}

/** Stamps and covers are put back by a snapshot: a selected one is no longer selected. */
const selectedAfterRestore = (selected: Selected | null) =>
  selected && (selected.kind === "stamp" || selected.kind === "markup") ? null : selected;

/** Switches the working mode, closing the tools, popovers and selections of the one left. */
export function setModeAction(state: WorkspaceState, mode: Mode): WorkspaceState {
  return {
    ...state,
    frame:
      state.frame.signaturePopover || state.frame.formPanel
        ? { ...state.frame, signaturePopover: false, formPanel: false }
        : state.frame,
    mode,
    tool: null,
    textDraft: null,
    pendingSignature: null,
    selected: null,
    selection: mode === "composer" ? state.selection : new Set(),
  };
}

/**
 * The search and notes panels float over the pages, not over the page grid:
 * one opened in the pages mode opens in reading, on the current page.
 */
export const readingStageFor = (state: WorkspaceState): WorkspaceState =>
  state.mode === "composer" ? setModeAction(state, "reader") : state;

/** Escape with nothing open: back to reading, with no pages, marks or signature chosen. */
export const backToReading = (state: WorkspaceState): WorkspaceState => ({
  ...setModeAction(state, "reader"),
  selection: new Set(),
});

/** The page-bound records of a tab that a replacing open, the sample or a blank document start afresh. */
export function resetForReplace(state: WorkspaceState): WorkspaceState {
  return {
    ...state,
    annotations: [],
    drawings: [],
    callouts: [],
    fills: [],
    hiddenObjects: new Map(),
    objects: new Map(),
    revisions: new Map(),
    placedLive: 0,
    selected: null,
    textDraft: null,
  };
}

/** Sets one member of a per-source-page map (a new map). */
export function withEntry<V>(
  map: ReadonlyMap<SourcePageId, V>,
  key: SourcePageId,
  value: V | undefined,
): Map<SourcePageId, V> {
  const next = new Map(map);
  if (value === undefined) next.delete(key);
  else next.set(key, value);
  return next;
}
