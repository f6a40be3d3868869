// Rules that hold after every action of a tab, whichever action changed
// what they depend on.
import { withFrame } from "./frame";
import type { WorkspaceState } from "./state";
import { toolColorOf } from "./tools";

export function settle(before: WorkspaceState, after: WorkspaceState): WorkspaceState {
  let state = after;
  const count = state.lists.pages.length;
  // A plan of one page hides the side column; more pages show it again.
  if (count !== before.lists.pages.length) state = withFrame(state, { sidebarAutoHidden: count === 1 });
  // The current colour is the current tool's own (highlight's with no tool on).
  if (state.tool !== before.tool || state.toolColors !== before.toolColors) {
    const color = toolColorOf(state.tool, state.toolColors);
    if (color !== state.toolColor) state = { ...state, toolColor: color };
  }
  // A new message replaces an old failure: the status line shows what happened last.
  if (state.status !== before.status && state.status !== "" && state.error !== "" && state.error === before.error)
    state = { ...state, error: "" };
  return state;
}
