// The state of one document tab and its pure actions `(state, payload) ->
// state`. Asynchronous work (engine calls, dialogs) lives in the workspace
// controller, which dispatches these actions with its results.
import type { Message } from "../i18n";
import type { Crop, FieldFill, Numbering, Rgb } from "../engine/editPlan";
import type {
  DocumentFont,
  DocumentSignature,
  DocumentSummary,
  FontRepertoire,
  FormFieldInfo,
  OutlineEntry,
  PageObjectInfo,
  SystemFont,
} from "../engine/wire";
import type { History } from "./history";
import { EMPTY_HISTORY, pushEntry, snapshotEntry } from "./history";
import type { Drawing, PageAnnotation, PageCallout, PageKey, PlanLists, SourcePageId } from "./model";
import { EMPTY_LISTS } from "./model";
import { loadSetting, type PageLayout } from "../settings";
import { initialFrameState, type FrameState } from "./frame";
import type { CopiedMark } from "./marks";
import type { Watermark } from "./pageSettings";
import type { PlanHit } from "./searchRun";
import type { Selected } from "./selection";
import { INITIAL_TOOL_COLORS, type ToolId } from "./tools";
import type { WorkspaceHandle } from "./ports";

export type Mode = "reader" | "annotate" | "edit" | "composer";
export type OpenMode = "replace" | "append";
/** What a tab opens: in this program always a file path. */
export type Input = { kind: "path"; path: string };

/** A file that did not open: its name and the line that says why. */
export type OpenFailure = { name: string; line: Message };

export type PasswordPrompt = { input: Input; mode: OpenMode; wrong: boolean };

/** The name a file is shown by: the last part of its path. */
export const fileName = (input: Input): string => input.path.slice(input.path.lastIndexOf("/") + 1) || input.path;

/** A picture of the backend's signature set as the tab knows it. */
export type SignatureEntry = {
  id: number;
  width: number;
  height: number;
  rgba: Uint8Array;
  inkCoverage: number;
  storeKey?: string;
  /** Typed text and watermark pictures: never listed in the signature panel. */
  hidden: boolean;
};

/**
 * The open text popup: where, and when it rewrites a typed-text stamp, that
 * stamp's index, text, size and colour (the stamp keeps its own colour).
 */
export type TextDraft = {
  page: number;
  x: number;
  y: number;
  stamp?: number;
  value?: string;
  sizePt?: number;
  color?: Rgb;
};
export type Zoom = "fit-page" | "fit-width" | number;
export type { PageLayout };

/** A form field with the document it belongs to. */
export type ListedField = FormFieldInfo & { source: number };

/** Which documents a form listing covers: the tab's documents in order. */
export const formKey = (state: Pick<WorkspaceState, "documents">): string => [...state.documents.keys()].join(",");

export type WorkspaceState = {
  // documents
  /** Source id -> summary, in the order the documents entered the tab; the first one names the tab. */
  documents: ReadonlyMap<number, DocumentSummary>;
  handles: ReadonlyMap<number, WorkspaceHandle>;
  // the plan
  lists: PlanLists;
  /** The next page key to hand out. */
  nextKey: PageKey;
  annotations: readonly PageAnnotation[];
  drawings: readonly Drawing[];
  callouts: readonly PageCallout[];
  fills: readonly FieldFill[];
  numbering: Numbering | null;
  crop: Crop | null;
  watermark: Watermark | null;
  // live edits, per source page
  hiddenObjects: ReadonlyMap<SourcePageId, ReadonlySet<number>>;
  objects: ReadonlyMap<SourcePageId, readonly PageObjectInfo[]>;
  revisions: ReadonlyMap<SourcePageId, number>;
  /** Documents changed by live edits: saved from the open document, never as a copy of their file. */
  editedSources: ReadonlySet<number>;
  /** Text and pictures placed live since the last replacing open (no undo exists for them). */
  placedLive: number;
  // modes, tools, selections
  mode: Mode;
  current: number;
  /** Pages selected in Pages mode. */
  selection: ReadonlySet<number>;
  /** The one selected mark, stamp or page object. */
  selected: Selected | null;
  /** Edit mode gathers touching path pieces of one paint into contours ("Контуры"). */
  contours: boolean;
  tool: ToolId | null;
  /** The colour of the current tool (highlight's when no tool is on). */
  toolColor: Rgb;
  /** Each tool's own colour, kept for the life of the tab. */
  toolColors: Readonly<Record<string, Rgb>>;
  brush: string;
  penWidth: number;
  textDraft: TextDraft | null;
  signatures: readonly SignatureEntry[];
  pendingSignature: number | null;
  // side data of the first document and the system
  /**
   * Every document's form fields in the order of `documents`, once something
   * needed them (the form panel, saving answers to them): listing a large
   * form takes the engine seconds, during which it does nothing else.
   */
  fields: readonly ListedField[];
  /** The documents whose forms `fields` lists (`formKey`); null while they are not listed. */
  fieldsOf: string | null;
  docSignatures: readonly DocumentSignature[];
  outline: readonly OutlineEntry[];
  /** The first document has answered its outline (until then an empty `outline` says nothing). */
  outlineKnown: boolean;
  documentFonts: readonly DocumentFont[];
  systemFonts: readonly SystemFont[];
  repertoire: FontRepertoire;
  // view
  zoom: Zoom;
  pageLayout: PageLayout;
  /** The page view's last scroll offset for these documents, or null when it has none. */
  scrollMemo: number | null;
  /** The page grid's last scroll offset. */
  gridScroll: number;
  /** Pixels per point of the current page, as the page view reports it. */
  scale: number;
  // the frame around the pages
  frame: FrameState;
  /** The mark clipboard: a copied cover or stamp, kept in the tab apart from the system clipboard. */
  copiedMark: CopiedMark | null;
  // work and messages
  dirty: boolean;
  busy: boolean;
  /** What the busy veil names, translated when shown. */
  busyLabel: Message | null;
  /** The step of the work the veil says is under way (a save's), or null. */
  busyStep: Message | null;
  /** The status line's message, translated when shown. */
  status: Message;
  /** The error line's message, translated when shown; "" when there is none. */
  error: Message;
  passwordPrompt: PasswordPrompt | null;
  /** The name of the file whose opening failed while the tab held no document: the tab is named after it. */
  failedOpen: string | null;
  /** Every file that did not open, with why, oldest first; listed until the user dismisses the list. */
  openFailures: readonly OpenFailure[];
  openingSnapshot: PlanLists | null;
  history: History;
  // search
  hits: readonly PlanHit[];
  activeHit: number | null;
  /** Raised each time the reader picks or steps to a hit: the page view shows it. */
  hitReveal: number;
  searchOpen: boolean;
  query: string;
  matchCase: boolean;
  wholeWord: boolean;
  /** A search runs. */
  searchBusy: boolean;
  /** A search has finished for the current query. */
  searched: boolean;
};

export function initialWorkspaceState(mode: Mode = "reader"): WorkspaceState {
  return {
    documents: new Map(),
    handles: new Map(),
    lists: EMPTY_LISTS,
    nextKey: 1,
    annotations: [],
    drawings: [],
    callouts: [],
    fills: [],
    numbering: null,
    crop: null,
    watermark: null,
    hiddenObjects: new Map(),
    objects: new Map(),
    revisions: new Map(),
    editedSources: new Set(),
    placedLive: 0,
    mode,
    current: 0,
    selection: new Set(),
    selected: null,
    contours: true,
    tool: null,
    toolColor: INITIAL_TOOL_COLORS.highlight,
    toolColors: INITIAL_TOOL_COLORS,
    brush: "pen",
    penWidth: 1.8,
    textDraft: null,
    signatures: [],
    pendingSignature: null,
    fields: [],
    fieldsOf: null,
    docSignatures: [],
    outline: [],
    outlineKnown: false,
    documentFonts: [],
    systemFonts: [],
    repertoire: {},
    zoom: "fit-width",
    pageLayout: loadSetting("pageLayout"),
    scrollMemo: null,
    gridScroll: 0,
    scale: 1,
    frame: initialFrameState(),
    copiedMark: null,
    dirty: false,
    busy: false,
    busyLabel: null,
    busyStep: null,
    status: "",
    error: "",
    passwordPrompt: null,
    failedOpen: null,
    openFailures: [],
    openingSnapshot: null,
    history: EMPTY_HISTORY,
    hits: [],
    activeHit: null,
    hitReveal: 0,
    searchOpen: false,
    query: "",
    matchCase: false,
    wholeWord: false,
    searchBusy: false,
    searched: false,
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

/** Records the four lists before a change, then sets them; a label becomes the status. */
export function commitLists(state: WorkspaceState, payload: { next: PlanLists; label?: Message }): WorkspaceState {
  const { next, label } = payload;
  return {
    ...state,
    history: pushEntry(state.history, snapshotEntry(state.lists, label)),
    lists: next,
    dirty: true,
    current: clampCurrent(state.current, next.pages.length),
    status: label !== undefined ? label : state.status,
  };
}

/** Puts four lists back; page, stamp and markup selections are cleared. */
export function restoreLists(state: WorkspaceState, snapshot: PlanLists): WorkspaceState {
  return {
    ...state,
    lists: snapshot,
    dirty: true,
    current: clampCurrent(state.current, snapshot.pages.length),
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
