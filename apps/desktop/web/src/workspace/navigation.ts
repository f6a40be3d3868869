// Where the reader is and how the pages are shown: the current page, the
// zoom, the page layout and the scale the page view reports.
import type { Store } from "../shared/store";
import type { PageLayout, WorkspaceState, Zoom } from "./state";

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

/** Makes a page current (kept within the plan); nothing happens on an empty plan. */
export function goToPage(state: WorkspaceState, position: number): WorkspaceState {
  const count = state.lists.pages.length;
  const next = Math.max(0, Math.min(position, count - 1));
  return count === 0 || next === state.current ? state : { ...state, current: next };
}

/**
 * Tells `told` of each new current page at once, as it is set, while what
 * lays the pages out (the plan, the documents, the zoom and the page layout)
 * stays the same: the page view asks for the picture of a page gone to before
 * it renders again. Answers a function that stops telling.
 */
export function watchPageNamed(store: Store<WorkspaceState>, told: (position: number) => void): () => void {
  let was = store.get();
  return store.subscribe(() => {
    const now = store.get();
    const before = was;
    was = now;
    if (now.current === before.current) return;
    const sameLayout =
      now.lists.pages === before.lists.pages &&
      now.documents === before.documents &&
      now.zoom === before.zoom &&
      now.pageLayout === before.pageLayout;
    if (sameLayout) told(now.current);
  });
}

export const setZoom = (state: WorkspaceState, zoom: Zoom): WorkspaceState =>
  state.zoom === zoom ? state : { ...state, zoom };

export const setPageLayout = (state: WorkspaceState, pageLayout: PageLayout): WorkspaceState =>
  state.pageLayout === pageLayout ? state : { ...state, pageLayout };

/** The page view's scale of the current page (pixels per point). */
export const reportScale = (state: WorkspaceState, scale: number): WorkspaceState =>
  state.scale === scale ? state : { ...state, scale };
