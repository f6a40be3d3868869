// The view slice of a tab's state: the working mode, the current page, the
// pages selected in the pages mode, and how the pages are shown (zoom,
// layout, remembered scroll offsets, scale). Types only, with the slice's
// starting value.
import { loadSetting, type PageLayout } from "../../settings";

export type Mode = "reader" | "annotate" | "edit" | "composer";
export type Zoom = "fit-page" | "fit-width" | number;
export type { PageLayout };

/**
 * A request to the page view to show a page, or with `hit` that search hit
 * on it: made afresh (a higher `seq`) each time something other than the
 * reader's own scrolling goes to a page, the page already shown too.
 */
export type PageRequest = { page: number; seq: number; hit?: number };

export type ViewSlice = {
  mode: Mode;
  current: number;
  /** The last page or hit gone to by a command, a link, a pick: the page view carries each request out once. */
  goTo: PageRequest;
  /** Pages selected in Pages mode. */
  selection: ReadonlySet<number>;
  zoom: Zoom;
  pageLayout: PageLayout;
  /** The page view's last scroll offset for these documents, or null when it has none. */
  scrollMemo: number | null;
  /** The page grid's last scroll offset. */
  gridScroll: number;
  /** Pixels per point of the current page, as the page view reports it. */
  scale: number;
};

export const initialViewSlice = (mode: Mode): ViewSlice => ({
  mode,
  current: 0,
  goTo: { page: 0, seq: 0 },
  selection: new Set(),
  zoom: "fit-width",
  pageLayout: loadSetting("pageLayout"),
  scrollMemo: null,
  gridScroll: 0,
  scale: 1,
});
