// The tab strip is drawn in the active tab's panel, so a tab switched to has
// its strip in another panel, and the element that held the focus (the tab
// pressed or keyed from) goes with the old one: the focus follows the switch.
import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";

/** Where the focus goes in the panel switched to: its strip's tab (keys), or its page view (a press). */
export type StripFocusTarget = "strip" | "view";

/** Returns the call that makes the focus follow the next switch of the active tab into its panel. */
export function useStripFocus(shell: RefObject<HTMLElement | null>, active: number): (to?: StripFocusTarget) => void {
  const follow = useRef<StripFocusTarget | null>(null);
  useLayoutEffect(() => {
    const to = follow.current;
    if (!to) return;
    follow.current = null;
    const panel = shell.current?.querySelector(`.tab-panel[data-tab="${active}"]`);
    // A tab without a document has no page view: its tab takes the focus.
    const view = to === "view" ? panel?.querySelector<HTMLElement>(".page-scroll") : null;
    (view ?? panel?.querySelector<HTMLElement>("[role=tab][aria-selected=true]"))?.focus();
  }, [active, shell]);
  return useCallback((to: StripFocusTarget = "strip") => {
    follow.current = to;
  }, []);
}
