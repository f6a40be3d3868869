// A tab's text search over all its documents: which handles are asked for
// how many hits, how engine hits become hits on plan positions, the order
// they are listed in, and the stepping through them.
import type { DocumentSummary, SearchHit, SearchOptions } from "../engine/wire";
import type { Rect, Size } from "../shared/geometry";
import { normalizeDeg, pointsToFractions, turnedSize } from "../shared/geometry";
import type { PlanHit } from "../workspace/slices/search";

/** A tab's search stops after this many hits over all its documents. */
export const SEARCH_LIMIT = 300;
/** Typing settles for this long before the query is searched. */
export const SEARCH_SETTLE_MS = 250;

/**
 * Anything that searches one document (a DocumentHandle), with its newest
 * summary when it has one, and the answers it kept when it keeps them.
 */
export type Searchable = {
  search(query: string, options: SearchOptions, limit: number): Promise<readonly SearchHit[]>;
  keptSearch?(query: string, options: SearchOptions, limit: number): readonly SearchHit[] | undefined;
  readonly info?: DocumentSummary;
};

/** A planned page as far as the search needs it. */
export type SearchPlanPage = { source: number; pageIndex: number; rotationDeg: number };

/** How a planned page is shown: its whole turn and its unrotated size in points. */
export type ShownGeometry = (position: number) => { deg: number; unrotated: Size } | null;

export type { PlanHit } from "../workspace/slices/search";

/** Whether two hits are the same place of the same document page (wherever the plan puts that page). */
export const sameHit = (a: PlanHit, b: PlanHit) =>
  a.source === b.source &&
  a.pageIndex === b.pageIndex &&
  a.x === b.x &&
  a.y === b.y &&
  a.width === b.width &&
  a.height === b.height;

/** How each plan position is shown: its own turn plus the planned one, and its unrotated size. */
export function shownGeometry(
  pages: readonly SearchPlanPage[],
  documents: ReadonlyMap<number, DocumentSummary>,
): ShownGeometry {
  return (position) => {
    const page = pages[position];
    const summary = page && documents.get(page.source)?.pages[page.pageIndex];
    if (!page || !summary) return null;
    const own = summary.rotationDeg ?? 0;
    return {
      deg: normalizeDeg(own + page.rotationDeg),
      unrotated: turnedSize({ width: summary.widthPt, height: summary.heightPt }, own),
    };
  };
}

/**
 * What a search run depends on in the plan: the planned pages and their
 * turns. Runs are repeated only when this text changes, not when some
 * other part of the tab's state does.
 */
export function planSearchKey(pages: readonly SearchPlanPage[]): string {
  return pages.map((p) => `${p.source}:${p.pageIndex}:${p.rotationDeg}`).join(",");
}

/** The first plan position of every (source, page) pair. */
function firstPositions(pages: readonly SearchPlanPage[]): Map<string, number> {
  const map = new Map<string, number>();
  pages.forEach((p, i) => {
    const id = `${p.source}:${p.pageIndex}`;
    if (!map.has(id)) map.set(id, i);
  });
  return map;
}

/**
 * Engine hits of one document as hits on plan positions: each on the first
 * position showing its page; hits on pages left out of the plan are dropped.
 */
export function mapHits(source: number, hits: readonly SearchHit[], pages: readonly SearchPlanPage[]): PlanHit[] {
  const first = firstPositions(pages);
  const kept: PlanHit[] = [];
  for (const hit of hits) {
    const position = first.get(`${source}:${hit.page}`);
    if (position !== undefined) kept.push({ ...hit, page: position, source, pageIndex: hit.page });
  }
  return kept;
}

/**
 * Hits in reading order: by plan position, then higher on the page first,
 * then left first, all measured on the page as shown (a turned page is read
 * as it is turned, not as its unrotated points lie).
 */
export function orderHits<H extends SearchHit>(hits: readonly H[], shown: ShownGeometry): H[] {
  const shownRect = (hit: SearchHit): Rect => {
    const g = shown(hit.page);
    if (!g) return hit;
    return pointsToFractions(hit, g.deg, g.unrotated);
  };
  const keyed = hits.map((hit, i) => ({ hit, rect: shownRect(hit), i }));
  keyed.sort((a, b) => a.hit.page - b.hit.page || b.rect.y - a.rect.y || a.rect.x - b.rect.x || a.i - b.i);
  return keyed.map((k) => k.hit);
}

/**
 * Asks each handle in opening order, each for at most what is left of the
 * limit, and stops as soon as the limit is reached. Answers the hits on plan
 * positions, unordered.
 */
export async function searchHandles(
  handles: ReadonlyMap<number, Searchable>,
  pages: readonly SearchPlanPage[],
  query: string,
  options: SearchOptions,
  limit = SEARCH_LIMIT,
): Promise<PlanHit[]> {
  const kept: PlanHit[] = [];
  for (const [source, handle] of handles) {
    if (kept.length >= limit) break;
    const answer = await handle.search(query, options, limit - kept.length);
    kept.push(...mapHits(source, answer, pages));
  }
  return kept.slice(0, limit);
}

/**
 * What `searchHandles` would answer, at once, when every handle it would ask
 * has kept its answer; null when one of them has to be asked.
 */
export function keptHits(
  handles: ReadonlyMap<number, Searchable>,
  pages: readonly SearchPlanPage[],
  query: string,
  options: SearchOptions,
  limit = SEARCH_LIMIT,
): PlanHit[] | null {
  const kept: PlanHit[] = [];
  for (const [source, handle] of handles) {
    if (kept.length >= limit) break;
    const answer = handle.keptSearch?.(query, options, limit - kept.length);
    if (!answer) return null;
    kept.push(...mapHits(source, answer, pages));
  }
  return kept.slice(0, limit);
}

/** The hit picked by a step (+1 or -1), or null when there are no hits; stepping wraps around. */
export function stepIndex(active: number | null, direction: number, count: number): number | null {
  if (count === 0) return null;
  if (active === null) return direction > 0 ? 0 : count - 1;
  return (((active + direction) % count) + count) % count;
}

/** A counter of runs: a run stores its results only while it is still the latest. */
export function createRunCounter(): { start(): number; isLatest(run: number): boolean } {
  let latest = 0;
  return {
    start: () => ++latest,
    isLatest: (run) => run === latest,
  };
}
