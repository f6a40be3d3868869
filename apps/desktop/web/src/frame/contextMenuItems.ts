// The items of the page's context menu, from the command table.
import type { ContextMenuItem } from "../kit";
import { commandLabel, isEnabled, isShown, keysText, runCommand, type CommandId, type CommandTools } from "./commands";

const MENU: ReadonlyArray<CommandId | "sep"> = [
  "copyText",
  "selectText",
  "findSelection",
  "sep",
  "highlightSelection",
  "underlineSelection",
  "strikeSelection",
  "sep",
  "print",
  "snapshot",
  "properties",
];

export function contextMenuItems(tools: CommandTools): ContextMenuItem[] {
  const state = tools.ws.store.get();
  // The items act on the menu as it was opened: it closes before an item runs.
  const menuTools = { ...tools, menu: state.frame.menu };
  const entries: ContextMenuItem[] = [];
  for (const id of MENU) {
    if (id === "sep") {
      if (entries.length > 0 && entries[entries.length - 1] !== "sep") entries.push("sep");
      continue;
    }
    if (!isShown(id, state, tools.services)) continue;
    entries.push({
      label: commandLabel(id, tools.t),
      keys: keysText(id),
      disabled: !isEnabled(id, state),
      onPick: () => void runCommand(menuTools, id),
    });
  }
  return entries;
}
