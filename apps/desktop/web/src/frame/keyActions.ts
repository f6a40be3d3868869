// What the key map needs to know of the tab, and the frame's tools.
import type { Translate } from "../i18n";
import type { WorkspaceState } from "../workspace/state";
import type { Workspace } from "../workspace/workspace";
import type { KeyView } from "./keymap";
import { selectedText } from "./pageText";
import { removable } from "./commands";

export type FrameTools = { ws: Workspace; t: Translate };

export function keyView(state: WorkspaceState): KeyView {
  return {
    mode: state.mode,
    empty: state.lists.pages.length === 0 && !state.passwordPrompt,
    searchOpen: state.searchOpen,
    textSelected: selectedText().trim() !== "",
    hasCopiedMark: state.copiedMark !== null,
    selected: state.selected?.kind ?? null,
    removable: removable(state),
  };
}
