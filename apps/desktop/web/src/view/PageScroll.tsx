// The reading surface of a tab: the planned pages laid out for a page layout
// and a zoom, with only the pages near the visible part mounted. The owner
// holds the current page and the last scroll offset; the view starts from
// them, carries out each request to go to a page, brings a picked search hit
// into view, reports the page and the offset the reader scrolls to, and turns
// a Ctrl- or Cmd-wheel and a two-finger pinch into zoom steps.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { DocumentSummary, SearchHit } from "../engine/wire";
import { computeLayout, mountedRange, type PageLayout, type ViewPage, type Zoom } from "./layout";
import { hitsByPage } from "./PageDressing";
import { PageItem, type PageHandle } from "./PageItem";
import { PageSlots } from "./PageSlots";
import { picturePlan } from "./pictures/planning";
import { pixelRatio } from "../shared/raster";
import { useRenderProbe } from "../shared/probe";
import type { PageItemShared } from "./pageItemProps";
import { hiddenView } from "../shared/hiddenView";
import { usePositioning, type PageRequest } from "./usePositioning";
import { TextGate } from "./textGate";
import { useAskAhead, type WatchGoTo } from "./useAskAhead";
import { useZoomGestures, type ZoomAnchor } from "./useZoomGestures";
import { useT } from "../i18n";

export type PageScrollProps = PageItemShared & {
  plan: readonly ViewPage[];
  documents: ReadonlyMap<number, DocumentSummary>;
  handles: ReadonlyMap<number, PageHandle>;
  zoom: Zoom;
  pageLayout: PageLayout;
  /** Plan position of the current page. */
  current: number;
  /** The owner's last request to go to a page: the view goes there each time its `seq` is raised. */
  goTo?: PageRequest;
  /** The last offset the view reported for these documents, or null; read when the view is placed. */
  scrollMemo: number | null;
  hits?: readonly SearchHit[];
  activeHit?: number | null;
  /** Raised by the owner each time the active hit is to be brought into view. */
  hitReveal?: number;
  /** Tells the view of each request to go to a page as it is made, before the view renders again. */
  watchGoTo?: WatchGoTo;
  onCurrentChange?: (position: number) => void;
  /** The scroll offset of the view once it is placed, told when scrolling pauses and when the view goes. */
  onScrollMemo?: (offset: number) => void;
  onScaleChange?: (scale: number) => void;
  onZoomStep?: (step: 1 | -1) => void;
};

const NO_REQUEST: PageRequest = { page: 0, seq: 0 };

export function PageScroll(props: PageScrollProps) {
  const {
    plan,
    documents,
    handles,
    zoom,
    pageLayout,
    current,
    goTo = NO_REQUEST,
    scrollMemo,
    hits,
    activeHit,
    hitReveal = 0,
    watchGoTo,
    onCurrentChange,
    onScrollMemo,
    onScaleChange,
    onZoomStep,
    ...shared
  } = props;
  useRenderProbe("scroll-render");
  const t = useT();
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ width: 0, height: 0 });
  // The scroll offsets with the canvas height they were read against.
  const [scroll, setScroll] = useState({ top: 0, left: 0, of: 0 });

  // The view's inner size, observed continuously. A view hidden with its tab
  // keeps the size it had: laid out again for no size, its canvas would shrink
  // under the offset the browser gives back when the tab is shown.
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
  }, []);

  // The current page moves the layout only when one page is shown at a time.
  const shownAlone = pageLayout === "single" ? current : -1;
  const layout = useMemo(
    () =>
      computeLayout({
        plan,
        documents,
        zoom,
        layout: pageLayout,
        viewWidth: view.width,
        viewHeight: view.height,
        current: shownAlone,
      }),
    [plan, documents, zoom, pageLayout, view.width, view.height, shownAlone],
  );

  const canvasHeight = useRef(layout.height);
  canvasHeight.current = layout.height;
  const keepScroll = (top: number, left: number) => {
    const of = canvasHeight.current;
    setScroll((was) => (was.top === top && was.left === left && was.of === of ? was : { top, left, of }));
  };
  // Until the view has moved itself after a new zoom, the offset read against
  // the old canvas is carried over in proportion: the pages mounted are those
  // about to be shown, and the page in view is not dropped and mounted again.
  const scrollTop =
    scroll.of > 0 && scroll.of !== layout.height ? (scroll.top * layout.height) / scroll.of : scroll.top;

  // The pages lay their text out once the reader's scrolling pauses.
  const [textGate] = useState(() => new TextGate());
  textGate.place(layout.items, view.height);
  useEffect(() => textGate.relaid(), [textGate, layout, view.height]);
  useEffect(() => {
    const letGo = () => textGate.hold(false);
    window.addEventListener("pointerup", letGo);
    window.addEventListener("pointercancel", letGo);
    return () => {
      window.removeEventListener("pointerup", letGo);
      window.removeEventListener("pointercancel", letGo);
      textGate.dispose();
    };
  }, [textGate]);

  const anchor = useRef<ZoomAnchor | null>(null);
  const { scrolled: onScroll, goingTo } = usePositioning({
    scroller,
    anchor,
    plan,
    layout,
    view,
    zoom,
    pageLayout,
    current,
    goTo,
    scrollMemo,
    hits,
    activeHit,
    hitReveal,
    onCurrentChange,
    onScrollMemo,
    onScaleChange,
    onSelfScroll: (top, left) => keepScroll(top, left),
  });
  // A hit or a page about to be brought into view: the pages there are
  // mounted in this render, with the change that asked for it, not in one
  // more render after the view has scrolled there.
  if (goingTo !== null && (scroll.top !== goingTo || scroll.of !== layout.height)) {
    setScroll({ top: goingTo, left: scroll.left, of: layout.height });
  }
  // Once the view is placed for a new canvas, its offsets are read against it.
  // An offset not kept while it mounted the same pages is read again by any
  // other change of the view (its size, the layout).
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    textGate.at(element.scrollTop);
    if (scroll.of !== layout.height || scroll.top !== element.scrollTop || scroll.left !== element.scrollLeft) {
      keepScroll(element.scrollTop, element.scrollLeft);
    }
  });
  useZoomGestures(scroller, zoom, onZoomStep, anchor);
  // Each page gets its own hits, and the active one only when it is there:
  // a new answer or a step draws again only the pages it changes.
  const hitsOn = useMemo(() => hitsByPage(hits), [hits]);
  const activePage = activeHit !== null && activeHit !== undefined ? hits?.[activeHit]?.page : undefined;

  // Nothing is mounted before the view is measured: a page laid out for a view
  // of no width would ask for a picture of the smallest size first.
  const [first, last] =
    view.width > 0 ? mountedRange(layout.items, scrollTop, view.height, pageLayout, current) : [0, -1];
  useAskAhead(scroller, watchGoTo, {
    plan,
    items: layout.items,
    handles,
    revisions: shared.revisions,
    first,
    last,
    viewWidth: view.width,
  });
  const ratio = pixelRatio();
  const tiledAt = (i: number) => {
    const page = plan[i];
    const item = layout.items[i];
    return !!page && !!item && picturePlan(page.rotationDeg, item.width, item.height, ratio).tiled;
  };
  // What a scroll event needs to know whether the view would change: the
  // pages mounted now, and whether one of them follows the offsets.
  const mounted = useRef({ first, last, tiled: false, items: layout.items, viewHeight: view.height });
  let anyTiled = false;
  for (let i = first; i <= last && !anyTiled; i += 1) anyTiled = tiledAt(i);
  mounted.current = { first, last, tiled: anyTiled, items: layout.items, viewHeight: view.height };
  const mountPage = (i: number) => {
    const page = plan[i];
    if (!page) return null;
    const item = layout.items[i];
    // Only a page drawn with tiles follows the scroll offsets; the others keep
    // their props, so scrolling does not render them again.
    const tiled = tiledAt(i);
    return (
      <PageItem
        key={`${page.source}:${page.pageIndex}:${i}`}
        {...shared}
        index={i}
        page={page}
        item={item}
        scrollTop={tiled ? scrollTop : 0}
        scrollLeft={tiled ? scroll.left : 0}
        handle={handles.get(page.source) ?? null}
        hits={hitsOn(i)}
        activeHit={activePage === i ? activeHit : null}
        textGate={textGate}
      />
    );
  };
  const placed = (i: number) => pageLayout !== "single" || i === first;

  return (
    <div
      ref={scroller}
      className="page-scroll"
      // In the Tab order, so that the keys that scroll it can be had from the keyboard alone.
      tabIndex={0}
      role="region"
      aria-label={t("Просмотр страниц")}
      onScroll={(event) => {
        if (hiddenView(event.currentTarget)) return;
        const { scrollTop: top, scrollLeft: left } = event.currentTarget;
        // The view is rendered again only when the offset mounts other pages
        // or a mounted page follows it: rendering it on every scrolled frame
        // was most of the page's own work while scrolling.
        const now = mounted.current;
        const range = mountedRange(now.items, top, now.viewHeight, pageLayout, current);
        if (now.tiled || range[0] !== now.first || range[1] !== now.last) keepScroll(top, left);
        textGate.scrolled(top, onScroll(top));
      }}
      onPointerDown={(event) => {
        if (event.button === 0) textGate.hold(true);
      }}
    >
      <div
        className="page-scroll-canvas"
        style={{ height: `${layout.height}px`, width: `max(100%, ${layout.width}px)` }}
      >
        <PageSlots
          items={layout.items}
          end={layout.height}
          placed={placed}
          first={first}
          last={last}
          page={mountPage}
        />
      </div>
    </div>
  );
}
