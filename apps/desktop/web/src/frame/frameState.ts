// What a tab's frame shows besides the tab's model: which panels and
// dialogs are open, the context menu, the area snapshot, the side column,
// and the scale the page view reports. One store per tab.
import { createContext, useContext } from "react";
import type { DocumentMeta } from "../engine";
import type { PlacedMarkup, PlacedStamp } from "../workspace/model";
import { createStore, useStore, type Store } from "../shared/store";
import { loadSetting, storeSetting, SIDEBAR_WIDTH_MAX, SIDEBAR_WIDTH_MIN, type SidebarMode } from "../settings";

export type PageDialog = "numbering" | "crop" | "watermark";

/** The document the properties dialog describes, and what was fetched about it. */
export type PropertiesView = {
  source: number;
  meta: DocumentMeta | null;
  hasText: boolean | null;
  signatures: number | null;
  fields: number | null;
};

export type ContextMenuState = { x: number; y: number; text: string; strips: unknown };

/** The mark clipboard: a copied cover or stamp, kept in the tab apart from the system clipboard. */
export type CopiedMark = { kind: "markup"; item: PlacedMarkup } | { kind: "stamp"; item: PlacedStamp };

export type FrameState = {
  copied: CopiedMark | null;
  notesOpen: boolean;
  keysOpen: boolean;
  settingsOpen: boolean;
  properties: PropertiesView | null;
  pageDialog: PageDialog | null;
  batchOpen: boolean;
  signaturePopover: boolean;
  formPanel: boolean;
  textPanel: boolean;
  placer: { name: string; image: ImageData } | null;
  inspectorClosed: boolean;
  menu: ContextMenuState | null;
  snapshot: boolean;
  /** The side column is hidden because the plan has one page. */
  sidebarAutoHidden: boolean;
  sidebarShown: boolean;
  sidebarMode: SidebarMode;
  sidebarWidth: number;
  /** Pixels per point of the current page, as the page view reports it. */
  scale: number;
};

export function initialFrameState(): FrameState {
  return {
    copied: null,
    notesOpen: false,
    keysOpen: false,
    settingsOpen: false,
    properties: null,
    pageDialog: null,
    batchOpen: false,
    signaturePopover: false,
    formPanel: false,
    textPanel: false,
    placer: null,
    inspectorClosed: false,
    menu: null,
    snapshot: false,
    sidebarAutoHidden: false,
    sidebarShown: loadSetting("sidebarShown"),
    sidebarMode: loadSetting("sidebarMode"),
    sidebarWidth: loadSetting("sidebarWidth"),
    scale: 1,
  };
}

export type FrameStore = Store<FrameState>;
export const createFrameStore = (): FrameStore => createStore(initialFrameState());

export const FrameContext = createContext<FrameStore | null>(null);

export function useFrameStore(): FrameStore {
  const store = useContext(FrameContext);
  if (!store) throw new Error("useFrameStore outside a FrameContext");
  return store;
}

export function useFrame<T>(select: (state: FrameState) => T): T {
  return useStore(useFrameStore(), select);
}

export const clampSidebarWidth = (width: number) =>
  Math.round(Math.max(SIDEBAR_WIDTH_MIN, Math.min(SIDEBAR_WIDTH_MAX, width)));

/** Sets members of the frame state. */
export function setFrame(store: FrameStore, changes: Partial<FrameState>): void {
  store.update((state) => ({ ...state, ...changes }));
}

/** Stores the side column's mode, shown flag and the page layout together, as they change. */
export function storeSideSettings(state: FrameState, pageLayout: "continuous" | "single" | "two"): void {
  storeSetting("sidebarMode", state.sidebarMode);
  storeSetting("sidebarShown", state.sidebarShown);
  storeSetting("pageLayout", pageLayout);
}
