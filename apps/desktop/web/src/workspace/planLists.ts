// Page operations on the tab's four lists. A transform rearranges the
// planned pages; the stamps, covers and cut marks tied to page keys follow
// without being touched, except that records of pages the transform dropped
// are dropped with them, and a cut mark that lands on the first page goes.
import type { PlannedPage } from "../engine/editPlan";
import type { PageKey, PlanLists, PlanPage } from "./model";
import { positionsByKey } from "./model";

export type PageTransform = (pages: PlanPage[]) => PlanPage[];

/** Hands out page keys; the counter lives in the tab's state. */
export type KeySource = { next: PageKey };

/** Planned pages with fresh keys. */
export function keyPages(pages: readonly PlannedPage[], keys: KeySource): PlanPage[] {
  return pages.map((page) => ({
    source: page.source,
    pageIndex: page.pageIndex,
    rotationDeg: page.rotationDeg,
    key: keys.next++,
  }));
}

/**
 * The lists after `transform`: a page that appears more than once keeps its
 * key at its first place and gets fresh keys elsewhere (its marks stay on the
 * first copy), and so does a page the transform brought in without a key;
 * records of dropped pages are dropped; cuts keep only pages still planned
 * and not first.
 */
export function transformLists(lists: PlanLists, transform: PageTransform, keys: KeySource): PlanLists {
  const result = transform(lists.pages.slice());
  const seen = new Set<PageKey>();
  const pages = result.map((page) => {
    if (page.key !== undefined && !seen.has(page.key)) {
      seen.add(page.key);
      return page;
    }
    const copy = { ...page, key: keys.next++ };
    seen.add(copy.key);
    return copy;
  });
  return withPagesKept({ ...lists, pages });
}

/** The lists with records of pages no longer planned dropped (the same arrays when none is). */
function withPagesKept(lists: PlanLists): PlanLists {
  const where = positionsByKey(lists.pages);
  const kept = <I extends { pageKey: PageKey }>(items: readonly I[]) =>
    items.every((item) => where.has(item.pageKey)) ? items : items.filter((item) => where.has(item.pageKey));
  let cuts = lists.cuts;
  for (const key of lists.cuts) {
    const k = where.get(key);
    if (k === undefined || k === 0) {
      cuts = new Set([...lists.cuts].filter((c) => (where.get(c) ?? 0) > 0));
      break;
    }
  }
  return { pages: lists.pages, stamps: kept(lists.stamps), markups: kept(lists.markups), cuts };
}

/** The cut set with the page at `position` added, or removed when it is there; unchanged at 0 or outside. */
export function toggleCut(lists: PlanLists, position: number): PlanLists {
  const page = lists.pages[position];
  if (!page || position <= 0) return lists;
  const cuts = new Set(lists.cuts);
  if (cuts.has(page.key)) cuts.delete(page.key);
  else cuts.add(page.key);
  return { ...lists, cuts };
}
