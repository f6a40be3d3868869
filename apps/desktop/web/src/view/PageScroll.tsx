// The reading surface of a tab: the planned pages laid out for a page layout
// and a zoom, with only the pages near the visible part mounted. The owner
// holds the current page and the last scroll offset; the view starts from
// them, carries out each request to go to a page, brings a picked search hit
// into view, reports the page and the offset the reader scrolls to, and turns
// a Ctrl- or Cmd-wheel and a two-finger pinch into zoom steps. Each job has
// its hook: the view's size (useViewSize), when pages lay their text out
// (useViewTextGate), the offsets it renders from and where it scrolls itself
// (useScrollOffsets over usePositioning), zoom steps (useZoomGestures), the
// pages mounted (useMountedPages) and pictures asked ahead (useAskAhead).
import { useMemo, useRef } from "react";
import type { DocumentSummary, SearchHit } from "../engine/wire";
import { useT } from "../i18n";
import { hiddenView } from "../shared/hiddenView";
import { useRenderProbe } from "../shared/probe";
import { computeLayout, type PageLayout, type ViewPage, type Zoom } from "./layout";
import { hitsByPage } from "./PageDressing";
import { PageItem } from "./PageItem";
import type { PageHandle } from "./pageItemProps";
import type { PageItemShared } from "./pageItemProps";
import { PageSlots } from "./PageSlots";
import { useViewTextGate } from "./textGate";
import { useAskAhead, type WatchGoTo } from "./useAskAhead";
import { useMountedPages } from "./useMountedPages";
import type { PageRequest } from "./usePositioning";
import { useScrollOffsets } from "./useScrollOffsets";
import { useViewSize } from "./useViewSize";
import { useZoomGestures, type ZoomAnchor } from "./useZoomGestures";

export type PageScrollProps = PageItemShared & {
  plan: readonly ViewPage[];
  documents: ReadonlyMap<number, DocumentSummary>;
  handles: ReadonlyMap<number, PageHandle>;
  zoom: Zoom;
  pageLayout: PageLayout;
  /** Plan position of the current page. */
  current: number;
  /** The owner's last request to go to a page or a hit: the view goes there each time its `seq` is raised. */
  goTo?: PageRequest;
  /** The last offset the view reported for these documents, or null; read when the view is placed. */
  scrollMemo: number | null;
  hits?: readonly SearchHit[];
  activeHit?: number | null;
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
  const view = useViewSize(scroller);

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

  // The pages lay their text out once the reader's scrolling pauses.
  const textGate = useViewTextGate(layout, view.height);
  const anchor = useRef<ZoomAnchor | null>(null);
  const scroll = useScrollOffsets({
    scroller,
    anchor,
    textGate,
    plan,
    layout,
    view,
    zoom,
    pageLayout,
    current,
    goTo,
    scrollMemo,
    hits,
    onCurrentChange,
    onScrollMemo,
    onScaleChange,
  });
  useZoomGestures(scroller, zoom, onZoomStep, anchor);
  // Each page gets its own hits, and the active one only when it is there:
  // a new answer or a step draws again only the pages it changes.
  const hitsOn = useMemo(() => hitsByPage(hits), [hits]);
  const activePage = activeHit !== null && activeHit !== undefined ? hits?.[activeHit]?.page : undefined;

  const mounted = useMountedPages({ plan, items: layout.items, top: scroll.top, view, pageLayout, current });
  const { first, last } = mounted;
  useAskAhead(scroller, watchGoTo, {
    plan,
    items: layout.items,
    handles,
    revisions: shared.revisions,
    first,
    last,
    viewWidth: view.width,
  });
  const mountPage = (i: number) => {
    const page = plan[i];
    if (!page) return null;
    const item = layout.items[i];
    // Only a page drawn with tiles follows the scroll offsets; the others keep
    // their props, so scrolling does not render them again.
    const tiled = mounted.tiled(i);
    return (
      <PageItem
        key={`${page.source}:${page.pageIndex}:${i}`}
        {...shared}
        index={i}
        page={page}
        item={item}
        scrollTop={tiled ? scroll.top : 0}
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
        if (mounted.changesAt(top)) scroll.keep(top, left);
        textGate.scrolled(top, scroll.scrolled(top));
      }}
      onPointerDown={(event) => {
        if (event.button === 0) textGate.hold(true);
      }}
    >
      <div
        // Pages wider than the view leave room at their right for a panel over them ("wider").
        className={layout.width > view.width ? "page-scroll-canvas wider" : "page-scroll-canvas"}
        style={{ height: `${layout.height}px`, width: `calc(max(100%, ${layout.width}px) + var(--cover-room, 0px))` }}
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
