// A tab shown again draws its canvases anew. The web engine drops what it
// had painted of a canvas in a hidden tab (thumbnails, grid cells, page
// pictures, signatures) and does not paint it again when the tab is shown,
// although the canvas still holds its pixels: drawing the pixels onto
// themselves makes it paint them.
import { useLayoutEffect, useRef, type RefObject } from "react";

/** Draws every canvas under `root` onto itself; a canvas without pixels or a 2D context is left alone. */
export function repaintCanvases(root: ParentNode): void {
  for (const canvas of root.querySelectorAll("canvas")) {
    if (canvas.width === 0 || canvas.height === 0) continue;
    let context: CanvasRenderingContext2D | null = null;
    try {
      context = canvas.getContext("2d");
    } catch {
      context = null;
    }
    if (!context) continue;
    context.save();
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalAlpha = 1;
    context.globalCompositeOperation = "copy";
    context.drawImage(canvas, 0, 0);
    context.restore();
  }
}

/** A ref for the tab's column (`given`, or one of its own): each time `active` turns true again, its canvases are drawn anew. */
export function useRepaintOnShow<T extends HTMLElement>(
  active: boolean,
  given?: RefObject<T | null>,
): RefObject<T | null> {
  const own = useRef<T>(null);
  const root = given ?? own;
  const shownBefore = useRef(active);
  useLayoutEffect(() => {
    const again = active && !shownBefore.current;
    shownBefore.current = active;
    if (!again || !root.current) return;
    // After the panel is displayed again: on the frame that lays it out.
    const element = root.current;
    const frame = requestAnimationFrame(() => repaintCanvases(element));
    return () => cancelAnimationFrame(frame);
  }, [active, root]);
  return root;
}
