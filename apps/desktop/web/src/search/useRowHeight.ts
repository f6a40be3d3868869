// The height of a hit row, measured on a row the list shows and again when
// it changes (another density, a zoom of the window). Until a row has been
// measured, an estimate under any row's height stands in: the list then
// holds more rows than its view needs, never fewer.
import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

/** Less than a row at the smallest density. */
const ROW_ESTIMATE_PX = 22;

/** The row height, and the ref that measures the row it is given. */
export function useRowHeight(): [number, (row: HTMLElement | null) => (() => void) | undefined] {
  const [height, setHeight] = useState<number | null>(null);
  const observer = useRef<ResizeObserver | null>(null);
  const measureRow = useCallback((row: HTMLElement | null) => {
    if (!row || typeof ResizeObserver === "undefined") return undefined;
    // Told after layout and before the frame is painted: the list is drawn
    // again with the measured height before a reader sees it.
    observer.current ??= new ResizeObserver((entries) => {
      const measured = entries[entries.length - 1].target.getBoundingClientRect().height;
      if (measured <= 0) return;
      flushSync(() => setHeight((was) => (was !== null && Math.abs(was - measured) < 0.01 ? was : measured)));
    });
    const watching = observer.current;
    watching.observe(row);
    return () => watching.unobserve(row);
  }, []);
  useEffect(() => () => observer.current?.disconnect(), []);
  return [height ?? ROW_ESTIMATE_PX, measureRow];
}
