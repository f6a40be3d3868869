// Sizes of the side column's lists: thumbnail rows and the contact sheet's
// grid, the rows near the view, and the render widths (multiples of 10 px,
// times the screen's pixel ratio, so keys repeat and pictures stay sharp).
import type { DocumentSummary } from "../engine/wire";
import { pageAspect } from "../shared/geometry";
import type { ViewPage } from "../view/layout";

export type PlanDocuments = ReadonlyMap<number, Pick<DocumentSummary, "pages">>;

/** Height / width of the first plan page in points (1.414 when unknown). */
export function firstPageTallness(plan: readonly ViewPage[], documents: PlanDocuments): number {
  const first = plan[0];
  const info = first ? documents.get(first.source)?.pages[first.pageIndex] : undefined;
  return info && info.widthPt > 0 ? info.heightPt / info.widthPt : 1.414;
}

/** The displayed aspect of a plan page. */
export function planPageAspect(page: ViewPage, documents: PlanDocuments): number {
  const info = documents.get(page.source)?.pages[page.pageIndex];
  return pageAspect(info?.widthPt, info?.heightPt, page.rotationDeg);
}

/** A render width for the screen: `width` CSS pixels times the ratio, a multiple of 10. */
export function forScreen(width: number, ratio: number): number {
  return ratio === 1 ? width : Math.max(10, Math.round((width * ratio) / 10) * 10);
}

export function thumbMetrics(columnWidth: number, tallness: number) {
  const itemWidth = Math.max(64, columnWidth - 28);
  const renderWidth = Math.min(320, Math.max(120, Math.round((itemWidth * 1.5) / 10) * 10));
  const rowHeight = Math.round(itemWidth * tallness) + 22 + 10;
  return { itemWidth, renderWidth, rowHeight };
}

export function contactMetrics(columnWidth: number, tallness: number) {
  const usable = Math.max(54, columnWidth - 20);
  const columns = Math.max(2, Math.floor((usable + 6) / 60));
  const cellWidth = Math.floor((usable - 6 * (columns - 1)) / columns);
  const cellHeight = Math.round(cellWidth * tallness) + 14;
  const renderWidth = Math.min(240, Math.max(80, Math.round((cellWidth * 1.6) / 10) * 10));
  return { columns, cellWidth, cellHeight, rowPitch: cellHeight + 6, renderWidth };
}

/** The rows that exist: from `before` rows above the view to `after` rows past it. */
export function rowsNearView(scrollTop: number, viewHeight: number, rowHeight: number, before: number, after: number) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - before);
  const count = Math.ceil(viewHeight / rowHeight) + after;
  return { first, count };
}

/** The scroll offset that brings a row into view (null when it is in view). */
export function scrollToRow(rowTop: number, rowHeight: number, scrollTop: number, viewHeight: number): number | null {
  if (rowTop < scrollTop) return rowTop;
  if (rowTop + rowHeight > scrollTop + viewHeight) return rowTop + rowHeight - viewHeight;
  return null;
}

/** What a list of rows keeps in place when its rows change size: a page, and where its row lay (in rows from the top). */
export type ListAnchor = { page: number; into: number; keepInView: boolean };

/**
 * The anchor of a list at `scrollTop` (rows `rowPitch` high, `columns` pages
 * a row): the current page when its row is in view, which the list then keeps
 * in view, else the page at the list's top.
 */
export function listAnchor(
  scrollTop: number,
  viewHeight: number,
  rowPitch: number,
  columns: number,
  current: number,
): ListAnchor {
  const currentTop = Math.floor(current / columns) * rowPitch;
  const seen = currentTop + rowPitch > scrollTop && currentTop < scrollTop + viewHeight;
  const page = seen ? current : Math.floor(scrollTop / rowPitch) * columns;
  const rowTop = Math.floor(page / columns) * rowPitch;
  return { page, into: rowPitch > 0 ? (scrollTop - rowTop) / rowPitch : 0, keepInView: seen };
}

/** The scroll offset that puts `anchor` back in place for rows `rowPitch` high in `columns` pages a row. */
export function anchoredTop(anchor: ListAnchor, viewHeight: number, rowPitch: number, columns: number): number {
  const rowTop = Math.floor(anchor.page / columns) * rowPitch;
  const top = Math.max(0, rowTop + anchor.into * rowPitch);
  if (!anchor.keepInView) return top;
  // A row taller than the list shows from its top.
  if (rowPitch >= viewHeight) return rowTop;
  return scrollToRow(rowTop, rowPitch, top, viewHeight) ?? top;
}
