// How a tab's frame changes (its slice, `state.frame`, is typed in
// slices/frame.ts): panels and dialogs opened and closed, the context menu,
// the area snapshot and the side column.
import type { Message } from "../i18n";
import { SIDEBAR_WIDTH_MAX, SIDEBAR_WIDTH_MIN, type SidebarMode } from "../settings";
import type { FrameState, PageDialog, PlacerPicture, PropertiesView, ContextMenuState } from "./slices/frame";
import type { WorkspaceState } from "./state";

export type {
  ContextMenuState,
  FrameState,
  PageDialog,
  PlacerPicture,
  PropertiesView,
  SelectionStrip,
} from "./slices/frame";
export { initialFrameState } from "./slices/frame";

/** The state with some members of the frame changed (the same state when nothing changes). */
export function withFrame(state: WorkspaceState, changes: Partial<FrameState>): WorkspaceState {
  const frame = state.frame;
  const changed = (Object.keys(changes) as (keyof FrameState)[]).some((key) => !Object.is(frame[key], changes[key]));
  return changed ? { ...state, frame: { ...frame, ...changes } } : state;
}

export const clampSidebarWidth = (width: number) =>
  Math.round(Math.max(SIDEBAR_WIDTH_MIN, Math.min(SIDEBAR_WIDTH_MAX, width)));

export const toggleKeys = (s: WorkspaceState) => withFrame(s, { keysOpen: !s.frame.keysOpen });
export const closeKeys = (s: WorkspaceState) => withFrame(s, { keysOpen: false });
export const toggleSettings = (s: WorkspaceState) => withFrame(s, { settingsOpen: !s.frame.settingsOpen });
export const closeSettings = (s: WorkspaceState) => withFrame(s, { settingsOpen: false });

/** Opening the notes panel closes the search panel. */
export function toggleNotes(s: WorkspaceState): WorkspaceState {
  const open = !s.frame.notesOpen;
  const next = withFrame(s, { notesOpen: open });
  return open && next.searchOpen ? { ...next, searchOpen: false } : next;
}
export const closeNotes = (s: WorkspaceState) => withFrame(s, { notesOpen: false });

export const showProperties = (s: WorkspaceState, view: PropertiesView) => withFrame(s, { properties: view });
export const closeProperties = (s: WorkspaceState) => withFrame(s, { properties: null });

export const openPageDialog = (s: WorkspaceState, dialog: PageDialog) => withFrame(s, { pageDialog: dialog });
export const closePageDialog = (s: WorkspaceState) => withFrame(s, { pageDialog: null });

export const openBatch = (s: WorkspaceState) => withFrame(s, { batchOpen: true });
export const closeBatch = (s: WorkspaceState) => withFrame(s, { batchOpen: false });

export const toggleSignaturePopover = (s: WorkspaceState) =>
  withFrame(s, { signaturePopover: !s.frame.signaturePopover });
export const closeSignaturePopover = (s: WorkspaceState) => withFrame(s, { signaturePopover: false });

/** "Форма": the form panel opens or closes; the tool goes off and the text popup closes. */
export function toggleFormPanel(s: WorkspaceState): WorkspaceState {
  return { ...withFrame(s, { formPanel: !s.frame.formPanel }), tool: null, textDraft: null };
}
export const closeFormPanel = (s: WorkspaceState) => withFrame(s, { formPanel: false });

/** "Надпись" of edit mode: the text panel opens or closes; the selected object is dropped. */
export function toggleTextPanel(s: WorkspaceState): WorkspaceState {
  return { ...withFrame(s, { textPanel: !s.frame.textPanel }), selected: null };
}
export const closeTextPanel = (s: WorkspaceState) => withFrame(s, { textPanel: false });

export const openPlacer = (s: WorkspaceState, picture: PlacerPicture) => withFrame(s, { placer: picture });
export const closePlacer = (s: WorkspaceState) => withFrame(s, { placer: null });
export const closeInspector = (s: WorkspaceState) => withFrame(s, { inspectorClosed: true });

export const openMenu = (s: WorkspaceState, menu: ContextMenuState) => withFrame(s, { menu });
export const closeMenu = (s: WorkspaceState) => withFrame(s, { menu: null });

/** The area snapshot is armed: the next rectangle drawn on a page is copied. */
export function armSnapshot(s: WorkspaceState, status: string): WorkspaceState {
  return { ...withFrame(s, { snapshot: true }), status };
}
export const disarmSnapshot = (s: WorkspaceState) => withFrame(s, { snapshot: false });
/** Escape while the snapshot is armed: disarmed, and the status says so. */
export const cancelSnapshot = (s: WorkspaceState, status: Message): WorkspaceState => ({
  ...disarmSnapshot(s),
  status,
});
/** A rectangle was drawn for the snapshot: disarmed, and the tab waits (unlabelled) for the picture to be copied. */
export const snapshotDrawn = (s: WorkspaceState): WorkspaceState => ({
  ...disarmSnapshot(s),
  busy: true,
  busyLabel: null,
});

export const setSidebarMode = (s: WorkspaceState, mode: SidebarMode) => withFrame(s, { sidebarMode: mode });
export const hideSidebar = (s: WorkspaceState) => withFrame(s, { sidebarShown: false });
/** "Показать боковое меню": shown, and no longer hidden for a plan of one page. */
export const showSidebar = (s: WorkspaceState) => withFrame(s, { sidebarShown: true, sidebarAutoHidden: false });
export const setSidebarWidth = (s: WorkspaceState, width: number) =>
  withFrame(s, { sidebarWidth: clampSidebarWidth(width) });

/** Whether the side column shows. */
export const sidebarVisible = (s: WorkspaceState) => s.frame.sidebarShown && !s.frame.sidebarAutoHidden;
