// Where the page view scrolls by itself: the first placement (the remembered
// offset or the start page), after a change of zoom, size or layout (the
// wheel's anchor or the current page), to a page the owner names, and to the
// active search hit. It also reads the current page from scrolling and keeps
// the last offset in the owner's memo, the top of the document included.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import type { SearchHit } from "../engine/wire";
import { currentFromScroll, offsetForPage, type Layout, type PageLayout, type Zoom } from "./layout";
import { hitBox } from "./PageDressing";
import { textFrame } from "./textRuns";
import type { ZoomAnchor } from "./useZoomGestures";

/** The owner's holder of the last scroll offset; null until the view has one. */
export type ScrollMemo = { current: number | null };

const ANCHOR_MS = 1000;
const MAX_PASSES = 10;

type Options = {
  scroller: RefObject<HTMLDivElement | null>;
  anchor: RefObject<ZoomAnchor | null>;
  layout: Layout;
  view: { width: number; height: number };
  zoom: Zoom;
  pageLayout: PageLayout;
  plan: readonly { rotationDeg: number }[];
  current: number;
  startPage: number | null;
  scrollMemo: ScrollMemo;
  hits?: readonly SearchHit[];
  activeHit?: number | null;
  onCurrentChange?: (position: number) => void;
  onScaleChange?: (scale: number) => void;
};

function reached(element: HTMLElement, target: number): boolean {
  return (
    Math.abs(element.scrollTop - target) <= 2 || element.scrollTop + element.clientHeight >= element.scrollHeight - 1
  );
}

/** Answers the scroll handler: call it with each new scroll offset. */
export function usePositioning(options: Options): (scrollTop: number) => void {
  const latest = useRef(options);
  latest.current = options;
  const state = useRef({
    first: true,
    armed: true,
    passes: 0,
    armKey: "",
    reported: -1,
    /** The owner's current page as last seen: only a change of it names a page to go to. */
    seen: -1,
    goTo: null as number | null,
    /** The offset the view last scrolled itself to: its scroll event reads no current page. */
    selfScroll: null as number | null,
    scale: NaN,
  });
  const { layout, view, zoom, pageLayout, current, hits, activeHit } = options;

  const scrollTo = (element: HTMLElement, top: number, left?: number) => {
    element.scrollTop = Math.max(0, top);
    if (left !== undefined) element.scrollLeft = Math.max(0, left);
    state.current.selfScroll = element.scrollTop;
  };

  const report = (position: number) => {
    const s = state.current;
    if (position === s.reported) return;
    s.reported = position;
    latest.current.onCurrentChange?.(position);
  };

  useLayoutEffect(() => {
    const s = state.current;
    const element = options.scroller.current;
    if (!element) return;
    const { items } = layout;
    const key = `${zoom}|${view.width}x${view.height}|${pageLayout}|${layout.height}|${items.length}`;
    if (key !== s.armKey) {
      s.armKey = key;
      s.armed = true;
    }
    if (view.height === 0) return;

    if (s.first) {
      s.passes += 1;
      const memo = latest.current.scrollMemo.current;
      const start = latest.current.startPage;
      let target: number | null = null;
      if (memo !== null && memo !== undefined) target = memo;
      else if (start !== null && start > 0 && items[start]) target = offsetForPage(items[start]);
      if (target !== null) scrollTo(element, target);
      if (target === null || reached(element, target) || s.passes > MAX_PASSES) {
        s.first = false;
        s.armed = false;
        s.seen = latest.current.current;
        if (target !== null && (memo === null || memo === undefined) && start !== null) report(start);
        else if (pageLayout !== "single") report(currentFromScroll(items, element.scrollTop, view.height));
        else report(latest.current.current);
      }
      return;
    }

    // The owner named another page: go there (again at each layout pass until reached).
    const named = latest.current.current;
    if (named !== s.seen) {
      s.seen = named;
      if (named !== s.reported) {
        s.reported = named;
        s.goTo = named;
      }
    }
    if (s.goTo !== null) {
      const target = offsetForPage(items[s.goTo]);
      scrollTo(element, target);
      if (reached(element, target) || !items[s.goTo]) s.goTo = null;
    }

    if (!s.armed) return;
    s.armed = false;
    const anchor = options.anchor.current;
    if (anchor && performance.now() - anchor.time < ANCHOR_MS && anchor.page.isConnected && anchor.zoom !== zoom) {
      const box = anchor.page.getBoundingClientRect();
      const viewBox = element.getBoundingClientRect();
      const dx = box.left + anchor.fx * box.width - viewBox.left - anchor.viewX;
      const dy = box.top + anchor.fy * box.height - viewBox.top - anchor.viewY;
      scrollTo(element, element.scrollTop + dy, element.scrollLeft + dx);
      options.anchor.current = null;
    } else if (pageLayout === "single") {
      scrollTo(element, 0);
    } else {
      scrollTo(element, offsetForPage(items[latest.current.current]));
    }
  });

  // The current page's scale, whenever the layout or the current page change.
  useEffect(() => {
    const scale = layout.items[current]?.scale;
    if (scale === undefined || scale === state.current.scale) return;
    state.current.scale = scale;
    latest.current.onScaleChange?.(scale);
  }, [layout, current]);

  // Follow the active hit: its top edge a third of the view down, when it is out of view.
  useEffect(() => {
    const element = options.scroller.current;
    const hit = activeHit !== null && activeHit !== undefined ? hits?.[activeHit] : undefined;
    const item = hit ? layout.items[hit.page] : undefined;
    if (!element || !hit || !item) return;
    const { theta, unrotated } = textFrame(item, item.ownRotationDeg, latest.current.plan[hit.page]?.rotationDeg ?? 0);
    const edge = item.top + hitBox(hit, theta, unrotated, item.shownHeightPt, item.scale).top;
    const height = element.clientHeight;
    if (edge < element.scrollTop + 8 || edge > element.scrollTop + height - 8) scrollTo(element, edge - height / 3);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new active hit or a new list moves the view, not a new layout
  }, [activeHit, hits]);

  return (scrollTop: number) => {
    const s = state.current;
    const o = latest.current;
    if (s.first) return;
    if (s.selfScroll !== null && Math.abs(scrollTop - s.selfScroll) < 2) {
      s.selfScroll = null;
      o.scrollMemo.current = scrollTop;
      return;
    }
    s.selfScroll = null;
    o.scrollMemo.current = scrollTop;
    if (o.pageLayout !== "single" && s.goTo === null)
      report(currentFromScroll(o.layout.items, scrollTop, o.view.height));
  };
}
