// The tab's key handler: installed on the window while the tab is active.
// A key runs its command when the command can run now; the key's default
// action is cancelled either way (Ctrl+P never prints the web view itself).
// The keys that scroll the page view scroll it while the current page
// reaches beyond the view, and run their command (turn the page) at its edge.
import { useEffect, useRef, type RefObject } from "react";
import { openMenu, type SelectionStrip } from "../workspace/frame";
import { runCommand, type CommandTools } from "./commands";
import { keyView } from "./keyActions";
import { decideKey, keyPlace } from "./keymap";
import { keyMenuPoint, scrollByKey } from "./keyScroll";
import { selectedText } from "./pageText";

export type KeyMapPlace = {
  /** The tab's own column: the page view the keys scroll is found in it. */
  root: RefObject<HTMLElement | null>;
  /** The selection strips of the page's text selection, recorded with a context menu. */
  selectionStrips?: () => SelectionStrip[];
};

export function useKeyMap(active: boolean, tools: CommandTools, place?: KeyMapPlace): void {
  const current = useRef({ tools, place });
  useEffect(() => {
    current.current = { tools, place };
  }, [tools, place]);
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const { tools, place } = current.current;
      const state = tools.ws.store.get();
      const decision = decideKey(event, keyPlace(event.target), keyView(state));
      if (!decision) return;
      if (decision.prevent) event.preventDefault();
      const root = place?.root.current;
      if (decision.command === "contextMenu") {
        const at = root && keyMenuPoint(root, state.current);
        if (at)
          tools.ws.store.dispatch(openMenu, {
            ...at,
            text: selectedText(),
            strips: place?.selectionStrips?.() ?? [],
          });
        return;
      }
      if (decision.scroll && root && scrollByKey(root, state.current, decision.scroll)) return;
      runCommand(tools, decision.command);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
