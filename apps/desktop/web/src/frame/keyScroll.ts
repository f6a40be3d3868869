// Scrolling the page view by keys. A page larger than the view is read in
// steps (the arrows) or screens (Space); the keys scroll only within the
// current page, so that the next press at its edge turns the page instead.
import type { KeyScroll } from "./keymap";

/** A browser's arrow step, in CSS pixels. */
export const KEY_STEP = 40;
/** What a screen's scroll keeps of the last screen, so the reader finds the line again. */
export const SCREEN_OVERLAP = 40;

type Box = { left: number; top: number; right: number; bottom: number };

/**
 * How far to scroll the view (`view`, the scrolling box's visible part) for
 * a key over the current page (`page`, in the same window coordinates): the
 * signed distance along the key's axis, or 0 when the page is not larger than
 * the view that way or its edge is already in view (the key turns the page).
 */
export function keyScrollDistance(scroll: KeyScroll, page: Box, view: Box): number {
  const vertical = scroll.y !== 0;
  const direction = vertical ? scroll.y : scroll.x;
  const [start, end] = vertical ? [page.top, page.bottom] : [page.left, page.right];
  const [viewStart, viewEnd] = vertical ? [view.top, view.bottom] : [view.left, view.right];
  const viewSize = viewEnd - viewStart;
  if (end - start <= viewSize + 0.5) return 0;
  // What is left of the page beyond the view's edge that way.
  const room = direction > 0 ? end - viewEnd : viewStart - start;
  if (room <= 0.5) return 0;
  const amount = scroll.by === "step" ? KEY_STEP : Math.max(KEY_STEP, viewSize - SCREEN_OVERLAP);
  return direction * Math.min(amount, Math.ceil(room));
}

/**
 * Scrolls the page view under `root` for a key when the current page (plan
 * position `current`) reaches beyond the view that way; answers whether it
 * scrolled.
 */
export function scrollByKey(root: ParentNode, current: number, scroll: KeyScroll): boolean {
  const scroller = root.querySelector<HTMLElement>(".page-scroll");
  const paper = scroller?.querySelector(`.page-cell[data-page="${current + 1}"] .page-paper`);
  if (!scroller || !paper) return false;
  const frame = scroller.getBoundingClientRect();
  // The visible part, without the scroll bars.
  const view = {
    left: frame.left + scroller.clientLeft,
    top: frame.top + scroller.clientTop,
    right: frame.left + scroller.clientLeft + scroller.clientWidth,
    bottom: frame.top + scroller.clientTop + scroller.clientHeight,
  };
  const distance = keyScrollDistance(scroll, paper.getBoundingClientRect(), view);
  if (distance === 0) return false;
  if (scroll.y !== 0) scroller.scrollTop += distance;
  else scroller.scrollLeft += distance;
  return true;
}

/**
 * Where the context menu opened by a key stands: inside the current page's
 * visible part near its top left, or at the view's top left when the page
 * is not mounted.
 */
export function keyMenuPoint(root: ParentNode, current: number): { x: number; y: number } | null {
  const scroller = root.querySelector<HTMLElement>(".page-scroll");
  if (!scroller) return null;
  const view = scroller.getBoundingClientRect();
  const paper = scroller.querySelector(`.page-cell[data-page="${current + 1}"] .page-paper`)?.getBoundingClientRect();
  const left = Math.max(view.left, paper?.left ?? view.left);
  const top = Math.max(view.top, paper?.top ?? view.top);
  const inset = 24;
  return {
    x: Math.round(Math.min(left + inset, view.right - 1)),
    y: Math.round(Math.min(top + inset, view.bottom - 1)),
  };
}
