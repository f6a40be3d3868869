// Where the reader is and how the pages are shown: the current page (gone
// to by a request the page view carries out, or reported by the view as the
// reader scrolls), the zoom, the page layout and the scale the view reports.
import type { Store } from "../shared/store";
import { showPage, type PageLayout, type WorkspaceState, type Zoom } from "./state";

/** The page view shows another page as the reader scrolls: it becomes current (the view does not move). */
export function viewShowsPage(state: WorkspaceState, position: number): WorkspaceState {
  return position === state.current || position < 0 || position >= state.lists.pages.length
    ? state
    : { ...state, current: position };
}

/** The documents a tab holds, as one key: the ids of their handles, in order. */
export const heldDocuments = (state: WorkspaceState): string => [...state.documents.keys()].join(",");

/**
 * The page view's scroll offset, kept for when it is shown again, for the
 * documents it was read against (`held`, as `heldDocuments` gave it). The
 * view tells it once scrolling pauses: an offset read before the tab came
 * to hold other documents is theirs no longer, and is dropped.
 */
export const rememberScroll = (state: WorkspaceState, { offset, held }: { offset: number; held: string }) =>
  state.scrollMemo === offset || heldDocuments(state) !== held ? state : { ...state, scrollMemo: offset };

/** The page grid's scroll offset, kept for when it is shown again. */
export const rememberGridScroll = (state: WorkspaceState, offset: number): WorkspaceState =>
  state.gridScroll === offset ? state : { ...state, gridScroll: offset };

/** Makes a page current (kept within the plan) and asks the view to go there; nothing happens on an empty plan. */
export function goToPage(state: WorkspaceState, position: number): WorkspaceState {
  const count = state.lists.pages.length;
  return count === 0 ? state : showPage(state, Math.max(0, Math.min(position, count - 1)));
}

/**
 * Tells `told` of each request to go to a page at once, as it is made, while
 * what lays the pages out (the plan, the documents, the zoom and the page
 * layout) stays the same: the page view asks for the picture of a page gone
 * to before it renders again. Answers a function that stops telling.
 */
export function watchGoTo(store: Store<WorkspaceState>, told: (position: number) => void): () => void {
  let was = store.get();
  return store.subscribe(() => {
    const now = store.get();
    const before = was;
    was = now;
    if (now.goTo.seq === before.goTo.seq) return;
    const sameLayout =
      now.lists.pages === before.lists.pages &&
      now.documents === before.documents &&
      now.zoom === before.zoom &&
      now.pageLayout === before.pageLayout;
    if (sameLayout) told(now.goTo.page);
  });
}

export const setZoom = (state: WorkspaceState, zoom: Zoom): WorkspaceState =>
  state.zoom === zoom ? state : { ...state, zoom };

export const setPageLayout = (state: WorkspaceState, pageLayout: PageLayout): WorkspaceState =>
  state.pageLayout === pageLayout ? state : { ...state, pageLayout };

/** The page view's scale of the current page (pixels per point). */
export const reportScale = (state: WorkspaceState, scale: number): WorkspaceState =>
  state.scale === scale ? state : { ...state, scale };
