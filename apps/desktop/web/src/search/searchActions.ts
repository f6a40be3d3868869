// The search state of a tab and how the panel, the keys and the search runs
// change it. Only the reader's own pick or step moves the view to a hit; a
// search that runs again (the plan changed) keeps the active hit where it
// can and moves nothing.
import type { Message } from "../i18n";
import { closeNotes } from "../workspace/frame";
import { sameHit, stepIndex, type PlanHit } from "./searchRun";
import { readingStageFor, showPage, type WorkspaceState } from "../workspace/state";

/** Words taken from the page's selection as a query ("Найти это в документе"). */
const SEARCH_QUERY_MAX = 80;

/** Opens the search panel (over the pages: from the page grid, in reading); the notes panel closes. */
export function openSearch(state: WorkspaceState): WorkspaceState {
  const closed = closeNotes(readingStageFor(state));
  return closed.searchOpen ? closed : { ...closed, searchOpen: true };
}

export const closeSearch = (state: WorkspaceState): WorkspaceState =>
  state.searchOpen ? { ...state, searchOpen: false } : state;

export const toggleSearch = (state: WorkspaceState): WorkspaceState =>
  state.searchOpen ? closeSearch(state) : openSearch(state);

export const setQuery = (state: WorkspaceState, query: string): WorkspaceState =>
  state.query === query ? state : { ...state, query };

export const setMatchCase = (state: WorkspaceState, matchCase: boolean): WorkspaceState => ({ ...state, matchCase });
export const setWholeWord = (state: WorkspaceState, wholeWord: boolean): WorkspaceState => ({ ...state, wholeWord });

/** "Найти это в документе": the selected words become the query and the panel opens. */
export function findText(state: WorkspaceState, text: string): WorkspaceState {
  return openSearch(setQuery(state, text.trim().slice(0, SEARCH_QUERY_MAX)));
}

/** The hit at `index` becomes active, its page current, and the view is asked to show it. */
export function pickHit(state: WorkspaceState, index: number): WorkspaceState {
  const hit = state.hits[index];
  if (!hit) return state;
  return showPage({ ...state, activeHit: index }, hit.page, index);
}

/** The next (+1) or previous (-1) hit is picked; stepping wraps around. */
export function stepHit(state: WorkspaceState, direction: 1 | -1): WorkspaceState {
  const next = stepIndex(state.activeHit, direction, state.hits.length);
  return next === null ? state : pickHit(state, next);
}

/** No hits, as the same list while there were none before: the page view then has nothing to draw again. */
const noHits = (state: WorkspaceState): readonly PlanHit[] => (state.hits.length === 0 ? state.hits : []);

export const searchStarted = (state: WorkspaceState): WorkspaceState =>
  state.searchBusy ? state : { ...state, searchBusy: true };

/** The panel closed or the query is blank: no hits, nothing searched. */
export function searchCleared(state: WorkspaceState): WorkspaceState {
  if (state.hits.length === 0 && !state.searchBusy && !state.searched && state.activeHit === null) return state;
  return { ...state, hits: noHits(state), activeHit: null, searchBusy: false, searched: false };
}

/**
 * A search finished. For a new query (or a panel just opened) the first hit
 * is picked; a search run again for the same query keeps the active hit when
 * it is still found and moves nothing.
 */
export function searchFinished(
  state: WorkspaceState,
  payload: { hits: readonly PlanHit[]; fresh: boolean },
): WorkspaceState {
  const { fresh } = payload;
  const hits = payload.hits.length === 0 ? noHits(state) : payload.hits;
  const done: WorkspaceState = { ...state, hits, searchBusy: false, searched: true };
  if (fresh) return hits.length > 0 ? pickHit(done, 0) : { ...done, activeHit: null };
  const was = state.activeHit !== null ? state.hits[state.activeHit] : undefined;
  const kept = was ? hits.findIndex((hit) => sameHit(hit, was)) : -1;
  return { ...done, activeHit: kept >= 0 ? kept : null };
}

export const searchFailed = (state: WorkspaceState, message: Message): WorkspaceState => ({
  ...state,
  searchBusy: false,
  error: message,
});
