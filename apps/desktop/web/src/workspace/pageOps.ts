// Pure operations on a list of planned pages. Index lists are plan
// positions; every operation first cleans them (whole numbers within the
// list, each once, ascending). The operations keep the page objects they do
// not change, so lists of pages with extra members (a tab's page keys) pass
// through them unchanged.
import type { PlannedPage } from "../engine/editPlan";

/** Integers from 0 to length - 1, without duplicates, ascending. */
export function cleanIndices(indices: Iterable<number>, length: number): number[] {
  const seen = new Set<number>();
  for (const i of indices) {
    if (Number.isInteger(i) && i >= 0 && i < length) seen.add(i);
  }
  return [...seen].sort((a, b) => a - b);
}

export function pagesOfDocument(source: number, count: number): PlannedPage[] {
  const pages: PlannedPage[] = [];
  for (let i = 0; i < count; i++) pages.push({ source, pageIndex: i, rotationDeg: 0 });
  return pages;
}

/** A turn in degrees brought to a quarter turn: 0, 90, 180 or 270. */
function quarterTurn(degrees: number): number {
  return (((Math.round(degrees / 90) % 4) + 4) % 4) * 90;
}

export function rotatePages<T extends PlannedPage>(
  pages: readonly T[],
  indices: Iterable<number>,
  degrees: number,
): T[] {
  const q = quarterTurn(degrees);
  const listed = cleanIndices(indices, pages.length);
  const next = pages.slice();
  if (q === 0) return next;
  for (const i of listed) next[i] = { ...pages[i], rotationDeg: (pages[i].rotationDeg + q) % 360 };
  return next;
}

export function deletePages<T>(pages: readonly T[], indices: Iterable<number>): T[] {
  const listed = new Set(cleanIndices(indices, pages.length));
  return pages.filter((_, i) => !listed.has(i));
}

export function keepPages<T>(pages: readonly T[], indices: Iterable<number>): T[] {
  return cleanIndices(indices, pages.length).map((i) => pages[i]);
}

/**
 * Copies of the listed pages, in plan order, inserted right after the last
 * listed page. `copy` makes each copy (by default a shallow copy).
 */
export function duplicatePages<T extends object>(
  pages: readonly T[],
  indices: Iterable<number>,
  copy: (page: T) => T = (page) => ({ ...page }),
): T[] {
  const listed = cleanIndices(indices, pages.length);
  if (listed.length === 0) return pages.slice();
  const last = listed[listed.length - 1];
  return [...pages.slice(0, last + 1), ...listed.map((i) => copy(pages[i])), ...pages.slice(last + 1)];
}

export function insertPages<T>(pages: readonly T[], at: number, inserted: readonly T[]): T[] {
  const where = Math.max(0, Math.min(pages.length, Number.isFinite(at) ? Math.trunc(at) : pages.length));
  return [...pages.slice(0, where), ...inserted, ...pages.slice(where)];
}

/**
 * The listed pages, in plan order, taken out and put back as one block in
 * front of the page that stood at `target` (a position before the move).
 */
export function movePages<T>(pages: readonly T[], indices: Iterable<number>, target: number): T[] {
  const listed = cleanIndices(indices, pages.length);
  if (listed.length === 0) return pages.slice();
  const inBlock = new Set(listed);
  const below = listed.filter((i) => i < target).length;
  const rest = pages.filter((_, i) => !inBlock.has(i));
  const at = Math.min(Math.max(target - below, 0), pages.length - listed.length);
  return [...rest.slice(0, at), ...listed.map((i) => pages[i]), ...rest.slice(at)];
}

/** From old plan position to new plan position; undefined when the page is gone. */
export type PageMapping = (oldPosition: number) => number | undefined;

/**
 * Where each old position lands under `transform`: the position of the first
 * copy of it in the result (so marks stay on the first copy of a duplicated
 * page), nothing when it is gone.
 */
export function pageIndexMapping<T extends PlannedPage>(
  pages: readonly T[],
  transform: (pages: T[]) => T[],
): PageMapping {
  const markers = pages.map((page, i) => ({ ...page, __position: i }) as T & { __position: number });
  const result = transform(markers) as Array<T & { __position?: number }>;
  const where = new Map<number, number>();
  result.forEach((page, i) => {
    const old = page.__position;
    if (old !== undefined && !where.has(old)) where.set(old, i);
  });
  return (old) => where.get(old);
}

/** Items carried to their page's new position; items whose page is gone are dropped. */
export function remapPages<I extends { page: number }>(items: readonly I[], mapping: PageMapping): I[] {
  const out: I[] = [];
  for (const item of items) {
    const page = mapping(item.page);
    if (page === undefined) continue;
    out.push(page === item.page ? item : { ...item, page });
  }
  return out;
}

/** Cut positions carried by a mapping: kept only when their page survives and lands above 0. */
export function remapCuts(cuts: Iterable<number>, mapping: PageMapping): Set<number> {
  const out = new Set<number>();
  for (const k of cuts) {
    const next = mapping(k);
    if (next !== undefined && next > 0) out.add(next);
  }
  return out;
}

/** Valid cut positions of a plan of `count` pages: 0 < k < count, ascending, each once. */
function cleanCuts(cuts: Iterable<number>, count: number): number[] {
  return cleanIndices(cuts, count).filter((k) => k > 0);
}

/**
 * The output files of a plan: the list cut before each valid cut position,
 * each part with the stamps and markups on its pages, their `page` counted
 * from the part's first page.
 */
export function splitByCuts<P extends PlannedPage, S extends { page: number }, M extends { page: number }>(
  pages: readonly P[],
  stamps: readonly S[],
  markups: readonly M[],
  cuts: Iterable<number>,
): Array<{ pages: P[]; stamps: S[]; markups: M[] }> {
  const bounds = [0, ...cleanCuts(cuts, pages.length), pages.length];
  const parts: Array<{ pages: P[]; stamps: S[]; markups: M[] }> = [];
  for (let k = 0; k + 1 < bounds.length; k++) {
    const start = bounds[k];
    const end = bounds[k + 1];
    const inPart = <I extends { page: number }>(items: readonly I[]) =>
      items
        .filter((item) => item.page >= start && item.page < end)
        .map((item) => ({ ...item, page: item.page - start }));
    parts.push({ pages: pages.slice(start, end), stamps: inPart(stamps), markups: inPart(markups) });
  }
  return parts;
}
