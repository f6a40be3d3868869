// Zoom steps from a Ctrl- or Cmd-wheel and from a two-finger pinch. The
// wheel leaves an anchor (the point of the page under the pointer) that the
// positioning brings back under the pointer once the new zoom is laid out.
import { useEffect, useRef, type RefObject } from "react";
import { clientToFraction, contentBox } from "../shared/geometry";
import { accumulateWheel, pinchStep, touchDistance, wheelPixels } from "./gestures";
import type { Zoom } from "./layout";

export type ZoomAnchor = {
  page: HTMLElement;
  /** The pointer in fractions of the page (lower-left origin). */
  fx: number;
  fy: number;
  /** The pointer in the view, from its top-left corner. */
  viewX: number;
  viewY: number;
  zoom: Zoom;
  time: number;
};

export function useZoomGestures(
  scroller: RefObject<HTMLDivElement | null>,
  zoom: Zoom,
  onZoomStep: ((step: 1 | -1) => void) | undefined,
  anchor: RefObject<ZoomAnchor | null>,
): void {
  const latest = useRef({ zoom, onZoomStep });
  latest.current = { zoom, onZoomStep };

  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    let sum = 0;
    let reference = 0;

    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      const next = accumulateWheel(sum, wheelPixels(event.deltaY, event.deltaMode));
      sum = next.sum;
      if (next.step === 0) return;
      const page = (event.target instanceof Element ? event.target.closest(".page-paper") : null) as HTMLElement | null;
      if (page) {
        const at = clientToFraction(event.clientX, event.clientY, contentBox(page));
        const view = element.getBoundingClientRect();
        anchor.current = {
          page,
          fx: at.x,
          fy: at.y,
          viewX: event.clientX - view.left,
          viewY: event.clientY - view.top,
          zoom: latest.current.zoom,
          time: performance.now(),
        };
      }
      latest.current.onZoomStep?.(next.step);
    };

    const onTouchStart = (event: TouchEvent) => {
      if (event.touches.length === 2) reference = touchDistance(event.touches[0], event.touches[1]);
    };
    const onTouchMove = (event: TouchEvent) => {
      if (event.touches.length !== 2) return;
      event.preventDefault();
      const distance = touchDistance(event.touches[0], event.touches[1]);
      const step = pinchStep(distance, reference);
      if (step === 0) return;
      reference = distance;
      latest.current.onZoomStep?.(step);
    };

    element.addEventListener("wheel", onWheel, { passive: false });
    element.addEventListener("touchstart", onTouchStart, { passive: true });
    element.addEventListener("touchmove", onTouchMove, { passive: false });
    return () => {
      element.removeEventListener("wheel", onWheel);
      element.removeEventListener("touchstart", onTouchStart);
      element.removeEventListener("touchmove", onTouchMove);
    };
  }, [scroller, anchor]);
}
