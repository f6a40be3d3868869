// The page view's inner size, observed continuously. A view hidden with its
// tab keeps the size it had: laid out again for no size, its canvas would
// shrink under the offset the browser gives back when the tab is shown.
import { useLayoutEffect, useState, type RefObject } from "react";
import { hiddenView } from "../shared/hiddenView";

export type ViewSize = { width: number; height: number };

export function useViewSize(scroller: RefObject<HTMLElement | null>): ViewSize {
  const [view, setView] = useState<ViewSize>({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => {
      if (hiddenView(element)) return;
      const width = element.clientWidth;
      const height = element.clientHeight;
      setView((was) => (was.width === width && was.height === height ? was : { width, height }));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [scroller]);
  return view;
}
