// The search state of a tab as the panel and the keys change it.
import { closeNotes } from "./frame";
import type { WorkspaceState } from "./state";

/** Words taken from the page's selection as a query ("Найти это в документе"). */
const SEARCH_QUERY_MAX = 80;

/** Opens the search panel; the notes panel closes. */
export function openSearch(state: WorkspaceState): WorkspaceState {
  const closed = closeNotes(state);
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
