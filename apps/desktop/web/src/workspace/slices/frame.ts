// The frame slice of a tab's state (`state.frame`): which panels and dialogs
// are open, the context menu, the area snapshot and the side column. Types
// only, with the slice's starting value; the actions are in ../frame.ts.
import type { DocumentMeta } from "../../engine/wire";
import { loadSetting, type SidebarMode } from "../../settings";
import type { Rect } from "../../shared/geometry";

export type PageDialog = "numbering" | "crop" | "watermark";

/** The document the properties dialog describes, and what was fetched about it. */
export type PropertiesView = {
  source: number;
  meta: DocumentMeta | null;
  hasText: boolean | null;
  signatures: number | null;
};

/** A piece of the page's text selection: a plan position and a rectangle in fractions of that page. */
export type SelectionStrip = { page: number; rect: Rect };

/** The context menu at a point, with the text and its strips selected when it opened. */
export type ContextMenuState = { x: number; y: number; text: string; strips: readonly SelectionStrip[] };

/** A picture picked for placing in edit mode. */
export type PlacerPicture = { name: string; image: ImageData };

export type FrameState = {
  notesOpen: boolean;
  keysOpen: boolean;
  settingsOpen: boolean;
  properties: PropertiesView | null;
  pageDialog: PageDialog | null;
  batchOpen: boolean;
  signaturePopover: boolean;
  formPanel: boolean;
  textPanel: boolean;
  placer: PlacerPicture | null;
  inspectorClosed: boolean;
  menu: ContextMenuState | null;
  snapshot: boolean;
  /** The side column is hidden because the plan has one page. */
  sidebarAutoHidden: boolean;
  sidebarShown: boolean;
  sidebarMode: SidebarMode;
  sidebarWidth: number;
};

export function initialFrameState(): FrameState {
  return {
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
  };
}

export type FrameSlice = { frame: FrameState };

export const initialFrameSlice = (): FrameSlice => ({ frame: initialFrameState() });
