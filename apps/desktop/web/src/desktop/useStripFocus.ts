// The tab strip is drawn in the active tab's panel, so a tab switched to from
// the keys has its strip in another panel: the focus follows it there.
import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";

/** Returns the call that makes the focus follow the next switch of the active tab into its panel's strip. */
export function useStripFocus(shell: RefObject<HTMLElement | null>, active: number): () => void {
  const follow = useRef(false);
  useLayoutEffect(() => {
    if (!follow.current) return;
    follow.current = false;
    shell.current
      ?.querySelector<HTMLElement>(`.tab-panel[data-tab="${active}"] [role=tab][aria-selected=true]`)
      ?.focus();
  }, [active, shell]);
  return useCallback(() => {
    follow.current = true;
  }, []);
}
