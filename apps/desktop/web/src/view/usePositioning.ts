// Where the page view scrolls by itself. The owner holds the current page
// and the last scroll offset; the view reads them when it is placed and
// reports what the reader does:
// - placed (on mounting, or when the first pages arrive): at the remembered
//   offset when that offset still shows the current page, else at the
//   current page's top;
// - each new request (its sequence number raised) is carried out once, even
//   for the page already current: it goes to a page's top, or, when it names
//   a search hit (the reader picked or stepped to one), brings that hit into
//   view; the offset it will scroll to is known while rendering, so the pages
//   there are mounted in the same render;
// - after a change of zoom, size or layout: the wheel's anchor back under
//   the pointer, or the current page's top (the page the reader scrolled to
//   when that scroll's event has not come yet);
// - scrolling by the reader reports the page at the probe line, and the
//   offset once scrolling pauses; the view's own scrolling reports the
//   offset only, so the current page comes back to the owner only from the
//   reader.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import type { SearchHit } from "../engine/wire";
import { currentFromScroll, offsetForPage, type Layout, type PageLayout, type Zoom } from "./layout";
import { keepClearOfPanels } from "./clearOfPanels";
import { contentBox, fractionToBoxPoint, pointsToBox } from "../shared/geometry";
import { hiddenView } from "../shared/hiddenView";
import { textFrame } from "./textRuns";
import { useQuietReport } from "./useQuietReport";
import type { ZoomAnchor } from "./useZoomGestures";

const ANCHOR_MS = 1000;
const MAX_PASSES = 10;

export type PositioningOptions = {
  scroller: RefObject<HTMLDivElement | null>;
  anchor: RefObject<ZoomAnchor | null>;
  layout: Layout;
  view: { width: number; height: number };
  zoom: Zoom;
  pageLayout: PageLayout;
  plan: readonly { rotationDeg: number }[];
  current: number;
  /** The owner's last request to go to a page or a hit; a new `seq` asks again. */
  goTo: PageRequest;
  /** The last offset the view reported, or null when there is none for these documents. */
  scrollMemo: number | null;
  hits?: readonly SearchHit[];
  onCurrentChange?: (position: number) => void;
  /** The offset the view scrolled to, once scrolling pauses (and when the view goes). */
  onScrollMemo?: (offset: number) => void;
  onScaleChange?: (scale: number) => void;
  /**
   * The offsets the view has just scrolled itself to, told at once (within
   * the layout pass) so that the pages there are mounted before the frame is
   * painted, not a frame later with the scroll event.
   */
  onSelfScroll?: (top: number, left: number) => void;
};

function reached(element: HTMLElement, target: number): boolean {
  return (
    Math.abs(element.scrollTop - target) <= 2 || element.scrollTop + element.clientHeight >= element.scrollHeight - 1
  );
}

type HitView = Pick<PositioningOptions, "hits" | "layout" | "plan">;

/**
 * The offset that shows hit `index` with its top edge a third of the view
 * down, for a view at `top` of `height`; null when the hit is in view already.
 */
export function revealOffset(o: HitView, index: number, top: number, height: number): number | null {
  const hit = o.hits?.[index];
  const item = hit ? o.layout.items[hit.page] : undefined;
  if (!hit || !item) return null;
  const { theta, unrotated } = textFrame(item, item.ownRotationDeg, o.plan[hit.page]?.rotationDeg ?? 0);
  const edge = item.top + pointsToBox(hit, theta, unrotated, item.scale).top;
  if (edge >= top + 8 && edge <= top + height - 8) return null;
  return Math.max(0, edge - height / 3);
}

/**
 * A request to go to a page, or, with `hit`, to show that search hit (on
 * `page`): only a new `seq` is carried out.
 */
export type PageRequest = { page: number; seq: number; hit?: number };

export type Positioning = {
  /** Call it with each new scroll offset; it answers whether the reader moved the view. */
  scrolled: (scrollTop: number) => boolean;
  /**
   * The offset the view is about to scroll itself to in this commit, to show
   * the active hit or a page the owner asked for; null when it stays. The
   * pages there can be mounted in this render.
   */
  goingTo: number | null;
};

export function usePositioning(options: PositioningOptions): Positioning {
  const latest = useRef(options);
  latest.current = options;
  const state = useRef({
    placed: false,
    passes: 0,
    armed: false,
    armKey: "",
    /** The page the view last reported, or went to when asked: a report tells only a change of it. */
    known: -1,
    /** The sequence number of the last request to go to a page the view carried out (or found already done). */
    request: options.goTo.seq,
    goTo: null as number | null,
    /** The offset the view last scrolled itself to: its scroll event reads no current page. */
    selfScroll: null as number | null,
    /** The view's offset as last read or set (known without asking the browser for a layout). */
    top: 0,
    /** The pages and view height of the last layout pass: what an offset not yet read was scrolled in. */
    seen: null as { items: Layout["items"]; height: number } | null,
    scale: NaN,
  });
  const { layout, view, zoom, pageLayout, current, goTo } = options;

  const scrollTo = (element: HTMLElement, top: number, left?: number) => {
    element.scrollTop = Math.max(0, top);
    if (left !== undefined) element.scrollLeft = Math.max(0, left);
    state.current.selfScroll = state.current.top = element.scrollTop;
    latest.current.onSelfScroll?.(element.scrollTop, element.scrollLeft);
  };

  useLayoutEffect(() => {
    const s = state.current;
    const o = latest.current;
    const element = o.scroller.current;
    if (!element) return;
    const { items } = layout;
    const key = `${zoom}|${view.width}x${view.height}|${pageLayout}|${layout.height}|${items.length}`;
    if (key !== s.armKey) {
      s.armKey = key;
      s.armed = true;
    }
    if (view.height === 0 || items.length === 0) return;
    const before = s.seen;
    s.seen = { items, height: view.height };

    if (!s.placed) {
      s.passes += 1;
      const memo = o.scrollMemo;
      const memoShowsCurrent =
        memo !== null && (pageLayout === "single" || currentFromScroll(items, memo, view.height) === o.current);
      const target = pageLayout === "single" ? 0 : memoShowsCurrent ? memo : offsetForPage(items[o.current]);
      scrollTo(element, target);
      if (reached(element, target) || s.passes > MAX_PASSES) {
        s.placed = true;
        s.armed = false;
        s.known = o.current;
        s.request = o.goTo.seq;
      }
      return;
    }

    if (o.goTo.seq !== s.request) {
      s.request = o.goTo.seq;
      s.known = o.goTo.page;
      // A hit the reader picked or stepped to is shown; any other request goes to its page's top.
      s.goTo = o.goTo.hit === undefined ? o.goTo.page : null;
      if (o.goTo.hit !== undefined) revealHit(element, o, o.goTo.hit);
    }
    // A page was asked for: go there (again at each layout pass until reached).
    if (s.goTo !== null) {
      const target = offsetForPage(items[s.goTo]);
      scrollTo(element, pageLayout === "single" ? 0 : target);
      if (pageLayout === "single" || reached(element, target) || !items[s.goTo]) s.goTo = null;
    }

    if (!s.armed) return;
    s.armed = false;
    const anchor = o.anchor.current;
    if (anchor && performance.now() - anchor.time < ANCHOR_MS && anchor.page.isConnected && anchor.zoom !== zoom) {
      const box = contentBox(anchor.page);
      const at = fractionToBoxPoint({ x: anchor.fx, y: anchor.fy }, box);
      const viewBox = element.getBoundingClientRect();
      const dx = box.left + at.x - viewBox.left - anchor.viewX;
      const dy = box.top + at.y - viewBox.top - anchor.viewY;
      scrollTo(element, element.scrollTop + dy, element.scrollLeft + dx);
      o.anchor.current = null;
    } else if (pageLayout === "single") {
      scrollTo(element, 0);
    } else {
      scrollTo(element, offsetForPage(items[readersPage(element, before) ?? o.current]));
    }
  });

  // The page the reader has scrolled to since the offset was last read, when
  // that scroll's event has not come yet: a commit that changed the layout
  // came first, and going to the owner's current page would undo the scroll.
  // Reported here, since the event will read as the view's own scrolling.
  // Null when the view has not moved (an offset cut short by a shorter
  // canvas, or read as 0 from a hidden view, is not the reader's).
  function readersPage(element: HTMLElement, before: typeof state.current.seen): number | null {
    const s = state.current;
    const top = element.scrollTop;
    if (!before || Math.abs(top - s.top) < 2 || hiddenView(element)) return null;
    if (top + element.clientHeight >= element.scrollHeight - 1) return null;
    const page = currentFromScroll(before.items, top, before.height);
    reportPage(page);
    return page;
  }

  // Tells the owner the page the reader's scrolling reached, once per change.
  function reportPage(page: number) {
    const s = state.current;
    if (page === s.known) return;
    s.known = page;
    latest.current.onCurrentChange?.(page);
  }

  // Scrolls so that hit `index`'s top edge lies a third of the view down, when it is out of view,
  // and then clear of the panels over the view (its page is mounted, with the hit marked, by now).
  function revealHit(element: HTMLElement, o: PositioningOptions, index: number) {
    const height = element.clientHeight;
    const target = revealOffset(o, index, element.scrollTop, height);
    if (target !== null) scrollTo(element, target);
    keepClearOfPanels(element, element.querySelector(".search-mark.active"), (dx, dy) =>
      scrollTo(element, element.scrollTop + dy, element.scrollLeft + dx),
    );
  }

  // The current page's scale, whenever the layout or the current page change.
  useEffect(() => {
    const scale = layout.items[current]?.scale;
    if (scale === undefined || scale === state.current.scale) return;
    state.current.scale = scale;
    latest.current.onScaleChange?.(scale);
  }, [layout, current]);

  const tellMemo = useQuietReport(options.onScrollMemo);
  const kept = state.current;
  // A page or a hit asked for is gone to in this commit.
  const pending = kept.placed && view.height > 0 && goTo.seq !== kept.request;
  const asked = pending && pageLayout !== "single" && goTo.hit === undefined ? layout.items[goTo.page] : undefined;
  const goingTo =
    pending && goTo.hit !== undefined
      ? revealOffset(options, goTo.hit, kept.top, view.height)
      : asked
        ? offsetForPage(asked)
        : null;
  const scrolled = (scrollTop: number) => {
    const s = state.current;
    const o = latest.current;
    s.top = scrollTop;
    if (!s.placed) return false;
    tellMemo(scrollTop);
    if (s.selfScroll !== null && Math.abs(scrollTop - s.selfScroll) < 2) {
      s.selfScroll = null;
      return false;
    }
    s.selfScroll = null;
    if (o.pageLayout === "single" || s.goTo !== null) return true;
    reportPage(currentFromScroll(o.layout.items, scrollTop, o.view.height));
    return true;
  };
  // As the browser will take it: within the canvas, in whole pixels.
  const clamped = goingTo === null ? null : Math.floor(Math.min(goingTo, Math.max(0, layout.height - view.height)));
  return { scrolled, goingTo: clamped };
}
