// Where the reader is and how the pages are shown: the current page, the
// zoom, the page layout and the scale the page view reports.
import type { PageLayout, WorkspaceState, Zoom } from "./state";

/** Makes a page current (kept within the plan); nothing happens on an empty plan. */
export function goToPage(state: WorkspaceState, position: number): WorkspaceState {
  const count = state.lists.pages.length;
  const next = Math.max(0, Math.min(position, count - 1));
  return count === 0 || next === state.current ? state : { ...state, current: next };
}

export const setZoom = (state: WorkspaceState, zoom: Zoom): WorkspaceState =>
  state.zoom === zoom ? state : { ...state, zoom };

export const setPageLayout = (state: WorkspaceState, pageLayout: PageLayout): WorkspaceState =>
  state.pageLayout === pageLayout ? state : { ...state, pageLayout };

/** The page view's scale of the current page (pixels per point). */
export const reportScale = (state: WorkspaceState, scale: number): WorkspaceState =>
  state.scale === scale ? state : { ...state, scale };
