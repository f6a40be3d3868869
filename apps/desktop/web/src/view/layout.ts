// Where each planned page stands in the scrolled canvas, for the three page
// layouts and the zoom modes; which pages are mounted; which is current.
import type { DocumentSummary } from "../engine/wire";
import { turnedSize, UNKNOWN_PAGE } from "../shared/geometry";

export const PAGE_GAP = 24;
export const VIEW_RESERVE = 48;
/** How far a page's slot in the canvas reaches above the page (its shadow); below, it reaches the whole gap. */
export const SLOT_ABOVE = PAGE_GAP / 2;
/**
 * How far a page's shadow (0 14px 44px -20px, around its 1px border) reaches
 * below the page: the border, the offset less the spread, and the blur. The
 * gap after a page is shorter, so the last page needs more room than the
 * gap for its whole shadow.
 */
export const SHADOW_BELOW = 1 + 14 - 20 + 44;
export const LINE_THICKNESS_PT = 2.2;

export type Zoom = "fit-page" | "fit-width" | number;
export type PageLayout = "continuous" | "single" | "two";
/** A planned page as the view reads it. */
export type ViewPage = { source: number; pageIndex: number; rotationDeg: number };
export type Documents = ReadonlyMap<number, Pick<DocumentSummary, "pages">>;

export type LayoutItem = {
  top: number;
  width: number;
  height: number;
  /** CSS pixels per point. */
  scale: number;
  shownWidthPt: number;
  shownHeightPt: number;
  ownRotationDeg: number;
  /** 0 in a single column; -1 or +1 for the left or right half of a spread. */
  side: -1 | 0 | 1;
};

export type Layout = { items: LayoutItem[]; height: number; width: number };

/** A page's size in points after its planned turn, and its own rotation. */
function shownPage(page: ViewPage, documents: Documents) {
  const info = documents.get(page.source)?.pages[page.pageIndex];
  const own = { width: info?.widthPt ?? UNKNOWN_PAGE.width, height: info?.heightPt ?? UNKNOWN_PAGE.height };
  const shown = turnedSize(own, page.rotationDeg);
  return {
    shownWidthPt: shown.width,
    shownHeightPt: shown.height,
    ownRotationDeg: info?.rotationDeg ?? 0,
  };
}

/** CSS pixels per point for a page Q x T points in a view W x H. */
function fitScale(zoom: Zoom, Q: number, T: number, viewWidth: number, viewHeight: number, layout: PageLayout): number {
  if (typeof zoom === "number") return zoom;
  const columns = layout === "two" ? 2 : 1;
  const B = Math.max((viewWidth - VIEW_RESERVE) / columns - (layout === "two" ? 12 : 0), 60);
  const C = Math.max(viewHeight - VIEW_RESERVE, 60);
  return zoom === "fit-width" ? B / Q : Math.min(B / Q, C / T);
}

export function computeLayout(options: {
  plan: readonly ViewPage[];
  documents: Documents;
  zoom: Zoom;
  layout: PageLayout;
  viewWidth: number;
  viewHeight: number;
  current: number;
}): Layout {
  const { plan, documents, zoom, layout, viewWidth, viewHeight, current } = options;
  const items: LayoutItem[] = plan.map((page) => {
    const shown = shownPage(page, documents);
    const scale = fitScale(zoom, shown.shownWidthPt, shown.shownHeightPt, viewWidth, viewHeight, layout);
    return {
      top: 0,
      width: shown.shownWidthPt * scale,
      height: shown.shownHeightPt * scale,
      scale,
      ...shown,
      side: 0,
    };
  });
  let y = PAGE_GAP;
  let widest = 0;
  if (layout === "two") {
    // Page 1 alone on the right; then (2, 3), (4, 5)... left and right.
    for (let i = 0; i < items.length;) {
      const row = i === 0 ? [0] : i + 1 < items.length ? [i, i + 1] : [i];
      const rowHeight = Math.max(...row.map((k) => items[k].height));
      for (const k of row) {
        items[k].top = y;
        items[k].side = k === 0 ? 1 : k % 2 === 1 ? -1 : 1;
        widest = Math.max(widest, 2 * items[k].width + PAGE_GAP);
      }
      y += rowHeight + PAGE_GAP;
      i += row.length;
    }
  } else {
    for (const item of items) {
      item.top = y;
      y += item.height + PAGE_GAP;
      widest = Math.max(widest, item.width);
    }
  }
  let height = y;
  const shownAlone = items[current];
  if (layout === "single" && shownAlone) {
    shownAlone.top = PAGE_GAP;
    height = shownAlone.height + 2 * PAGE_GAP;
    widest = shownAlone.width;
  }
  return {
    items,
    height: items.length > 0 ? withShadowRoom(height, viewHeight) : height,
    width: widest + 2 * PAGE_GAP,
  };
}

/**
 * The canvas after its last page leaves room for that page's whole shadow,
 * where the pages scroll anyway; pages that fit the view (a page fitted
 * whole) are not made to scroll for it.
 */
function withShadowRoom(height: number, viewHeight: number): number {
  const room = height + SHADOW_BELOW - PAGE_GAP;
  return height > viewHeight ? room : Math.max(height, Math.min(room, viewHeight));
}

/** First and last plan positions to mount for a view scrolled to `scrollTop`, `viewHeight` high. */
export function mountedRange(
  items: readonly LayoutItem[],
  scrollTop: number,
  viewHeight: number,
  layout: PageLayout,
  current: number,
): [number, number] {
  if (items.length === 0) return [0, -1];
  if (layout === "single") {
    const only = Math.min(Math.max(current, 0), items.length - 1);
    return [only, only];
  }
  const from = scrollTop - viewHeight;
  const to = scrollTop + 2 * viewHeight;
  let first = -1;
  let last = -1;
  for (let i = 0; i < items.length; i += 1) {
    const item = items[i];
    if (item.top + item.height >= from && item.top <= to) {
      if (first < 0) first = i;
      last = i;
    } else if (first >= 0 && item.top > to) {
      break;
    }
  }
  return first < 0 ? [0, 0] : [first, last];
}

/** The current page for a scroll offset: the first whose bottom + 12 lies below the probe line, else the last. */
export function currentFromScroll(items: readonly LayoutItem[], scrollTop: number, viewHeight: number): number {
  const probe = scrollTop + Math.min(200, viewHeight / 3);
  for (let i = 0; i < items.length; i += 1) {
    if (items[i].top + items[i].height + 12 > probe) return i;
  }
  return Math.max(0, items.length - 1);
}

/** The scroll offset that puts a page's top PAGE_GAP below the view's top. */
export function offsetForPage(item: LayoutItem | undefined): number {
  return item ? Math.max(0, item.top - PAGE_GAP) : 0;
}
