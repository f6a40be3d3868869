// What the tab does for each answer of the key map, and the readings the
// key map needs. Shared with the header, the context menu and the status bar.
import type { Translate } from "../i18n";
import { closeKeys, closeProperties, closeSignaturePopover, disarmSnapshot, toggleKeys } from "../workspace/frame";
import { goToPage, setZoom } from "../workspace/navigation";
import { openSearch, stepHit } from "../workspace/search";
import type { WorkspaceState } from "../workspace/state";
import { dropTool } from "../workspace/tools";
import type { Workspace } from "../workspace/workspace";
import type { KeyAction, KeyView } from "./keymap";
import { copyMark, pasteMark, removeMark } from "./markKeys";
import { selectedText, selectPageText } from "./pageText";
import { zoomStep } from "./zoom";

export type FrameTools = { ws: Workspace; t: Translate };

export function keyView(state: WorkspaceState): KeyView {
  const f = state.frame;
  return {
    mode: state.mode,
    empty: state.lists.pages.length === 0 && !state.passwordPrompt,
    searchOpen: state.searchOpen,
    textSelected: selectedText().trim() !== "",
    hasCopiedMark: state.copiedMark !== null,
    selected: state.selected?.kind ?? null,
    selectedPages: state.selection.size,
    contextMenuOpen: f.menu !== null,
    snapshotOn: f.snapshot,
    propertiesOpen: f.properties !== null,
    keysOpen: f.keysOpen,
    textDraftOpen: state.textDraft !== null,
    signaturePopoverOpen: f.signaturePopover,
    toolOn: state.tool !== null,
  };
}

export function goTo({ ws }: FrameTools, position: number): void {
  ws.store.dispatch(goToPage, position);
}

export function stepZoom({ ws }: FrameTools, direction: 1 | -1): void {
  const state = ws.store.get();
  ws.store.dispatch(setZoom, zoomStep(state.zoom, state.scale, direction));
}

/** Selects the current page's text, or says the page has none. */
export function selectCurrentPageText({ ws, t }: FrameTools): void {
  if (!selectPageText(ws.store.get().current)) {
    ws.store.update((s) => ({ ...s, status: t("На этой странице нет текста — только изображение") }));
  }
}

export function performKey(tools: FrameTools, action: KeyAction): void {
  const { ws } = tools;
  const state = ws.store.get();
  switch (action.type) {
    case "toggleKeys":
      return ws.store.dispatch(toggleKeys);
    case "openSearch":
      return ws.store.dispatch(openSearch);
    case "searchStep":
      return ws.store.dispatch(stepHit, action.direction);
    case "copyMark":
      return copyMark(tools);
    case "pasteMark":
      return pasteMark(tools);
    case "undo":
      return void ws.undo();
    case "redo":
      return void ws.redo();
    case "save":
      return void ws.save();
    case "print":
      return void ws.print();
    case "selectPageText":
      return selectCurrentPageText(tools);
    case "selectAllPages":
      return ws.selectPages(state.lists.pages.map((_, i) => i));
    case "remove":
      return removeMark(tools, action.what);
    case "escape":
      return escape(tools, action.what);
    case "page": {
      const last = state.lists.pages.length - 1;
      const to = { next: state.current + 1, previous: state.current - 1, first: 0, last }[action.to];
      return goTo(tools, to);
    }
    case "zoom":
      return stepZoom(tools, action.direction);
    case "fitPage":
      return ws.store.dispatch(setZoom, "fit-page");
    case "rotateCurrent":
      return ws.rotateCurrent(action.degrees);
    case "rotateSelection":
      return ws.rotateSelection(action.degrees);
  }
}

function escape({ ws, t }: FrameTools, what: Extract<KeyAction, { type: "escape" }>["what"]): void {
  switch (what) {
    case "menu":
      return; // the menu closes itself
    case "snapshot":
      ws.store.dispatch(disarmSnapshot);
      return ws.store.update((s) => ({ ...s, status: t("Снимок отменён") }));
    case "properties":
      return ws.store.dispatch(closeProperties);
    case "keys":
      return ws.store.dispatch(closeKeys);
    case "textDraft":
      return ws.store.update((s) => ({ ...s, textDraft: null }));
    case "signaturePopover":
      return ws.store.dispatch(closeSignaturePopover);
    case "tool":
      return ws.store.dispatch(dropTool);
    case "reader":
      ws.setMode("reader");
      return ws.store.update((s) => ({ ...s, selection: new Set() }));
  }
}
