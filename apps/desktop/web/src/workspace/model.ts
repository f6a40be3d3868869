// The records a tab keeps about its output, and how each is tied to a page.
//
// Two kinds of tie:
// - Stamps, covers and cut marks belong to one planned page: each planned
//   page carries a `key` unique in the tab, and these records name it. Page
//   operations leave them alone (moving or turning pages changes none of
//   them, so history snapshots share them); a duplicated page's copies get
//   new keys, so the marks stay on the first copy. Their plan position is
//   looked up when they are shown or saved.
// - Everything that belongs to the document's page itself (annotations,
//   drawings, callouts, hidden objects, object lists, edit counters, live
//   edits) names the source page: document id and page index. It follows the
//   page wherever the plan puts it, shows on every planned copy of it, and
//   comes back with a page whose deletion is undone.
import type { AnnotationKind, Markup, PlanPoint, PlannedPage, Rgb, Stamp } from "../engine/editPlan";

/** A planned page's identity within the tab. */
export type PageKey = number;

/** A planned page of the tab: {source, pageIndex, rotationDeg} and its key. */
export type PlanPage = PlannedPage & { readonly key: PageKey };

/** A page of an open document. */
export type SourcePage = { source: number; pageIndex: number };

/** "source:pageIndex", the key of the maps kept per source page. */
export type SourcePageId = string;

export function sourcePageId(page: SourcePage): SourcePageId {
  return `${page.source}:${page.pageIndex}`;
}

/** A stamp on the planned page `pageKey` (fractions of the page as shown). */
export type PlacedStamp = Omit<Stamp, "page"> & { pageKey: PageKey };

/** A cover rectangle on the planned page `pageKey`. */
export type PlacedMarkup = Omit<Markup, "page"> & { pageKey: PageKey };

/** The four lists the edit history records. `cuts`: keys of the pages that begin a new output file. */
export type PlanLists = {
  readonly pages: readonly PlanPage[];
  readonly stamps: readonly PlacedStamp[];
  readonly markups: readonly PlacedMarkup[];
  readonly cuts: ReadonlySet<PageKey>;
};

export type PageAnnotation = SourcePage & {
  kind: AnnotationKind;
  x: number;
  y: number;
  width: number;
  height: number;
  color: Rgb;
  opacity: number;
  contents: string;
};

export type DrawingPoint = { x: number; y: number };

export type Drawing = SourcePage & {
  strokes: DrawingPoint[][];
  color: Rgb;
  width: number;
  opacity?: number;
};

export type PageCallout = SourcePage & {
  x: number;
  y: number;
  width: number;
  height: number;
  tip: PlanPoint | null;
  color: Rgb;
  contents: string;
};

export const EMPTY_LISTS: PlanLists = { pages: [], stamps: [], markups: [], cuts: new Set() };

/**
 * A few recent page lists and what was worked out from them. Only the
 * newest lists are kept: the history holds a hundred older lists, and an
 * index for each would cost more than the snapshots themselves.
 */
function recentCache<V>(size: number, make: (pages: readonly PlanPage[]) => V): (pages: readonly PlanPage[]) => V {
  const entries: Array<[readonly PlanPage[], V]> = [];
  return (pages) => {
    const hit = entries.find(([key]) => key === pages);
    if (hit) return hit[1];
    const value = make(pages);
    entries.unshift([pages, value]);
    if (entries.length > size) entries.pop();
    return value;
  };
}

/** Plan positions of every source page shown in `pages`, in plan order. */
export const positionsBySource = recentCache(4, (pages) => {
  const map = new Map<SourcePageId, number[]>();
  pages.forEach((page, i) => {
    const id = sourcePageId(page);
    const list = map.get(id);
    if (list) list.push(i);
    else map.set(id, [i]);
  });
  return map;
});

/** Plan position of every page key. */
export const positionsByKey = recentCache(
  4,
  (pages) => new Map<PageKey, number>(pages.map((page, i) => [page.key, i])),
);

/** The first plan position showing a source page, or -1. */
export function firstPositionOf(pages: readonly PlanPage[], page: SourcePage): number {
  return positionsBySource(pages).get(sourcePageId(page))?.[0] ?? -1;
}

/** The source page at a plan position, or null outside the plan. */
export function sourceAt(pages: readonly PlanPage[], position: number): SourcePage | null {
  const page = pages[position];
  return page ? { source: page.source, pageIndex: page.pageIndex } : null;
}

/** Whether a record tied to a source page is on the page at `position`. */
export function onPosition(pages: readonly PlanPage[], position: number, record: SourcePage): boolean {
  const page = pages[position];
  return !!page && page.source === record.source && page.pageIndex === record.pageIndex;
}

/** The cut marks as plan positions (0 < k < page count), ascending. */
export function cutPositions(lists: Pick<PlanLists, "pages" | "cuts">): number[] {
  const where = positionsByKey(lists.pages);
  const out: number[] = [];
  for (const key of lists.cuts) {
    const k = where.get(key);
    if (k !== undefined && k > 0) out.push(k);
  }
  return out.sort((a, b) => a - b);
}

/** Stamps with their plan position as `page` (those of pages no longer planned left out). */
export function stampsWithPositions(lists: Pick<PlanLists, "pages" | "stamps">): Array<PlacedStamp & { page: number }> {
  return withPositions(lists.pages, lists.stamps);
}

export function markupsWithPositions(
  lists: Pick<PlanLists, "pages" | "markups">,
): Array<PlacedMarkup & { page: number }> {
  return withPositions(lists.pages, lists.markups);
}

function withPositions<I extends { pageKey: PageKey }>(
  pages: readonly PlanPage[],
  items: readonly I[],
): Array<I & { page: number }> {
  const where = positionsByKey(pages);
  const out: Array<I & { page: number }> = [];
  for (const item of items) {
    const page = where.get(item.pageKey);
    if (page !== undefined) out.push({ ...item, page });
  }
  return out;
}

/**
 * A record given with a plan position `page` (as the page view reports it),
 * tied to the document page shown there: for annotations, drawings and
 * callouts. Null when the position is outside the plan.
 */
export function tiedToSource<R extends { page: number }>(
  pages: readonly PlanPage[],
  record: R,
): (Omit<R, "page"> & SourcePage) | null {
  const { page, ...rest } = record;
  const at = sourceAt(pages, page);
  return at ? { ...rest, ...at } : null;
}

/** A record given with a plan position `page`, tied to that planned page's key: for stamps and covers. */
export function tiedToKey<R extends { page: number }>(
  pages: readonly PlanPage[],
  record: R,
): (Omit<R, "page"> & { pageKey: PageKey }) | null {
  const { page, ...rest } = record;
  const planned = pages[page];
  return planned ? { ...rest, pageKey: planned.key } : null;
}
