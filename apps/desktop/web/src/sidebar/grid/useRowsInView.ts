// The rows of the page grid in view, and its scroll offset reported to the
// tab without a store change on every scrolled frame.
import { useEffect, useState, type RefObject } from "react";
import { hiddenView } from "../../shared/hiddenView";
import { PITCH_Y } from "./gridGeometry";

/** How long the grid's offset rests before it is reported. */
const SCROLL_REST_MS = 150;

/**
 * The row at the grid's top and the view's height, measured on every scroll
 * and resize; the grid is drawn again only when a row crosses the top edge
 * or the view changes height. The offset goes to `onScrollTop` once the
 * scrolling rests and no drag is `held` (a drag scrolls the grid on every
 * frame while it nears an edge, and a slow frame is no rest), and when the
 * grid goes away.
 */
export function useRowsInView(
  view: RefObject<HTMLDivElement | null>,
  restored: RefObject<boolean>,
  held: RefObject<boolean>,
  onScrollTop: RefObject<((top: number) => void) | undefined>,
) {
  const [rows, setRows] = useState({ top: 0, height: 0 });
  useEffect(() => {
    const element = view.current;
    if (!element) return;
    let offset: number | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const report = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      if (offset !== null) onScrollTop.current?.(offset);
      offset = null;
    };
    const reportAtRest = () => {
      if (held.current) timer = setTimeout(reportAtRest, SCROLL_REST_MS);
      else report();
    };
    const measure = () => {
      const top = Math.floor(element.scrollTop / PITCH_Y);
      const height = element.clientHeight;
      setRows((was) => (was.top === top && was.height === height ? was : { top, height }));
    };
    const scrolled = () => {
      if (hiddenView(element)) return;
      measure();
      if (!restored.current) return;
      offset = element.scrollTop;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(reportAtRest, SCROLL_REST_MS);
    };
    measure();
    element.addEventListener("scroll", scrolled, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", scrolled);
      observer?.disconnect();
      report();
    };
  }, [view, restored, held, onScrollTop]);
  return rows;
}
