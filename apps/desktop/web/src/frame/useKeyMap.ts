// The tab's key handler: installed on the window while the tab is active.
import { useEffect, useRef } from "react";
import { decideKey, keyPlace } from "./keymap";
import { keyView, performKey, type FrameTools } from "./keyActions";

export function useKeyMap(active: boolean, tools: FrameTools): void {
  const current = useRef(tools);
  current.current = tools;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const { ws } = current.current;
      const decision = decideKey(event, keyPlace(event.target), keyView(ws.store.get()));
      if (!decision) return;
      if (decision.prevent) event.preventDefault();
      performKey(current.current, decision.action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
