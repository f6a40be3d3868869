// The tab's key handler: installed on the window while the tab is active.
// A key runs its command when the command can run now; the key's default
// action is cancelled either way (Ctrl+P never prints the web view itself).
import { useEffect, useRef } from "react";
import { runCommand, type CommandTools } from "./commands";
import { keyView } from "./keyActions";
import { decideKey, keyPlace } from "./keymap";

export function useKeyMap(active: boolean, tools: CommandTools): void {
  const current = useRef(tools);
  useEffect(() => {
    current.current = tools;
  }, [tools]);
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const decision = decideKey(event, keyPlace(event.target), keyView(current.current.ws.store.get()));
      if (!decision) return;
      if (decision.prevent) event.preventDefault();
      runCommand(current.current, decision.command);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
