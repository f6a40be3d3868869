// How documents enter and leave the tab, as pure actions `(state, payload)
// -> state`: a document opened alone or appended to the plan, the password
// question, a failed opening, and the handles let go. The opening operations
// dispatch them around the engine's answers (and close what the tab drops).
import { message, type Message } from "../i18n";
import type { DocumentSummary } from "../engine/wire";
import { EMPTY_HISTORY, pushEntry, snapshotEntry } from "./history";
import type { PlanLists } from "./model";
import { pagesOfDocument } from "./pageOps";
import { keyPages } from "./planLists";
import type { WorkspaceHandle } from "./ports";
import {
  keepCurrentIn,
  resetForReplace,
  showPage,
  type OpenFailure,
  type OpenMode,
  type PasswordPrompt,
  type WorkspaceState,
} from "./state";

/** The document's pages with fresh keys from the tab's counter. */
function keyedPages(state: WorkspaceState, handle: WorkspaceHandle) {
  const keys = { next: state.nextKey };
  const pages = keyPages(pagesOfDocument(handle.sourceId, handle.info.pageCount), keys);
  return { pages, nextKey: keys.next };
}

/** The tab holds `handle` alone, as just opened: history, page-bound records and marks start afresh. */
export function openedAlone(state: WorkspaceState, handle: WorkspaceHandle): WorkspaceState {
  const { pages, nextKey } = keyedPages(state, handle);
  const lists: PlanLists = { pages, stamps: [], markups: [], cuts: new Set() };
  return {
    ...showPage(resetForReplace(state), 0),
    documents: new Map([[handle.sourceId, handle.info]]),
    handles: new Map([[handle.sourceId, handle]]),
    editedSources: new Set(),
    history: EMPTY_HISTORY,
    lists,
    nextKey,
    openingSnapshot: lists,
    dirty: false,
    selection: new Set(),
  };
}

/** The document's pages join the end of the plan as one history entry. */
export function appended(state: WorkspaceState, handle: WorkspaceHandle): WorkspaceState {
  const { pages, nextKey } = keyedPages(state, handle);
  const next = { ...state.lists, pages: [...state.lists.pages, ...pages] };
  return {
    ...keepCurrentIn(state, next.pages.length),
    documents: new Map([...state.documents, [handle.sourceId, handle.info]]),
    handles: new Map([...state.handles, [handle.sourceId, handle]]),
    history: pushEntry(state.history, snapshotEntry(state.lists)),
    lists: next,
    nextKey,
    dirty: true,
    selection: new Set(),
  };
}

/** A document opened (alone or appended), with the status line saying what was read. */
export function documentOpened(
  state: WorkspaceState,
  { handle, mode, status }: { handle: WorkspaceHandle; mode: OpenMode; status: Message },
): WorkspaceState {
  return { ...(mode === "replace" ? openedAlone(state, handle) : appended(state, handle)), status };
}

/** A held document's summary as read later (its pages' own rotations); a handle let go changes nothing. */
export function summaryRead(
  state: WorkspaceState,
  { handle, info }: { handle: WorkspaceHandle; info: DocumentSummary },
): WorkspaceState {
  if (state.handles.get(handle.sourceId) !== handle) return state;
  return { ...state, documents: new Map([...state.documents, [handle.sourceId, info]]) };
}

/** The document asks for its password (again, after a wrong one). */
export const passwordAsked = (state: WorkspaceState, passwordPrompt: PasswordPrompt): WorkspaceState => ({
  ...state,
  passwordPrompt,
});

export const closePasswordPrompt = (state: WorkspaceState): WorkspaceState =>
  state.passwordPrompt === null ? state : { ...state, passwordPrompt: null };

/**
 * A file could not be opened: it joins the list of failures with its name
 * and why (of several opened at once, each that failed), which stays until
 * dismissed, whatever opens next; a tab without documents is named after it.
 */
export const openFailed = (state: WorkspaceState, failure: OpenFailure): WorkspaceState => ({
  ...state,
  passwordPrompt: null,
  openFailures: [...state.openFailures, failure],
});

/** The list of files that did not open is dismissed. */
export const openFailuresDismissed = (state: WorkspaceState): WorkspaceState =>
  state.openFailures.length === 0 ? state : { ...state, openFailures: [] };

/** A failure's line as shown: the file's name, then why. */
export const openFailureLine = ({ name, line }: OpenFailure): Message =>
  message("{name}: {line}", { name, line: typeof line === "string" ? message(line, {}) : line });

/** The tab lets go of every document it holds. */
export const handlesReleased = (state: WorkspaceState): WorkspaceState =>
  state.handles.size === 0 ? state : { ...state, handles: new Map() };
