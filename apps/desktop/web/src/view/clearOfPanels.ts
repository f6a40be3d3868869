// A search hit brought into view must not lie under a panel that floats over
// the pages (the search panel's list sits right where a hit at the right of
// a page shows at a large zoom). Panels that float over the view carry the
// attribute COVERS_VIEW; the view moves the hit below them or to their left.
import { COVERS_VIEW } from "../shared/coversView";

/** Room kept between a hit and a panel's edge, or the view's edge, in CSS pixels. */
const MARGIN = 8;

export type Box = { left: number; top: number; right: number; bottom: number };

/**
 * How far to scroll (dx, dy) so that `hit` lies clear of `cover` and inside
 * `view` (all in the same pixels); {0, 0} when it is clear already. Below the
 * cover first, when the hit fits between the cover's bottom and the view's;
 * else to the cover's left. A move the scroll range cannot make (`room`: how
 * far the view can scroll each way) is left out.
 */
export function clearOf(
  hit: Box,
  cover: Box,
  view: Box,
  room: { up: number; down: number; left: number; right: number },
): { dx: number; dy: number } {
  const overlaps =
    hit.right > cover.left - MARGIN &&
    hit.left < cover.right &&
    hit.bottom > cover.top &&
    hit.top < cover.bottom + MARGIN;
  if (!overlaps) return { dx: 0, dy: 0 };
  const below = cover.bottom + MARGIN;
  const fitsBelow = below + (hit.bottom - hit.top) <= view.bottom - MARGIN;
  if (fitsBelow) {
    // Scrolling up by dy moves the hit down by dy.
    const dy = hit.top - below;
    if (dy < 0 ? -dy <= room.up : dy <= room.down) return { dx: 0, dy };
  }
  const dx = hit.right - (cover.left - MARGIN);
  if (dx > 0 && dx <= room.right && hit.left - dx >= view.left + MARGIN) return { dx, dy: 0 };
  return { dx: 0, dy: 0 };
}

/**
 * How far to scroll sideways so that `hit` lies inside `view` (a hit left
 * outside by an earlier move to clear a panel); 0 when it does.
 */
export function intoView(hit: Box, view: Box, room: { left: number; right: number }): number {
  if (hit.left < view.left + MARGIN) return -Math.min(room.left, view.left + MARGIN - hit.left);
  if (hit.right > view.right - MARGIN) return Math.min(room.right, hit.right - (view.right - MARGIN));
  return 0;
}

/** The boxes of the panels shown over `element` (a scrolling view), in client pixels. */
export function coversOver(element: HTMLElement): Box[] {
  const view = element.getBoundingClientRect();
  return [...element.ownerDocument.querySelectorAll<HTMLElement>(`[${COVERS_VIEW}]`)]
    .map((panel) => panel.getBoundingClientRect())
    .filter(
      (r) =>
        r.width > 0 &&
        r.height > 0 &&
        r.left < view.right &&
        r.right > view.left &&
        r.top < view.bottom &&
        r.bottom > view.top,
    );
}

/**
 * Scrolls `element` so that `mark` (the active hit's box on its page) lies
 * clear of every panel over the view; `scrollBy` does the scrolling.
 */
export function keepClearOfPanels(
  element: HTMLElement,
  mark: Element | null,
  scrollBy: (dx: number, dy: number) => void,
): void {
  if (!mark) return;
  const room = () => ({
    up: element.scrollTop,
    down: element.scrollHeight - element.clientHeight - element.scrollTop,
    left: element.scrollLeft,
    right: element.scrollWidth - element.clientWidth - element.scrollLeft,
  });
  // The view without its scroll bars (a DOMRect's sides are not its own properties: named one by one).
  const shown = () => {
    const view = element.getBoundingClientRect();
    return {
      left: view.left,
      top: view.top,
      right: view.left + element.clientWidth,
      bottom: view.top + element.clientHeight,
    };
  };
  // Back inside the view first: an earlier hit's move to clear a panel may have left this one outside.
  const sideways = intoView(mark.getBoundingClientRect(), shown(), room());
  if (sideways !== 0) scrollBy(sideways, 0);
  for (const cover of coversOver(element)) {
    const { dx, dy } = clearOf(mark.getBoundingClientRect(), cover, shown(), room());
    if (dx !== 0 || dy !== 0) scrollBy(dx, dy);
  }
}
