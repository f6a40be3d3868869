// Edit mode's font lists, read a few pages at a time. Reading a page's fonts
// loads the page, and the backend answers one command at a time, so one
// reading of fifty pages would hold every page picture asked meanwhile;
// pieces let those pictures go between them. The pieces join into what one
// reading of all the pages answers.
import type { DocumentFont, FontRepertoire } from "../engine/wire";

/** Pages read by one piece. */
export const FONT_PIECE_PAGES = 2;

/** Orders texts as the backend does: by their UTF-8 bytes, that is by code points. */
export function byCodePoints(a: string, b: string): number {
  const left = a[Symbol.iterator]();
  const right = b[Symbol.iterator]();
  for (;;) {
    const l = left.next();
    const r = right.next();
    if (l.done || r.done) return (l.done ? 0 : 1) - (r.done ? 0 : 1);
    const difference = l.value.codePointAt(0)! - r.value.codePointAt(0)!;
    if (difference !== 0) return difference;
  }
}

/** Each font's characters of both, each once, ascending by code point. */
export function joinRepertoires(a: FontRepertoire, b: FontRepertoire): FontRepertoire {
  const joined: FontRepertoire = {};
  for (const name of [...new Set([...Object.keys(a), ...Object.keys(b)])].sort(byCodePoints)) {
    const characters = new Set([...(a[name] ?? ""), ...(b[name] ?? "")]);
    joined[name] = [...characters].sort(byCodePoints).join("");
  }
  return joined;
}

/** The fonts of both, `a` read first: each name once, as first met, ascending by name. */
export function joinDocumentFonts(a: readonly DocumentFont[], b: readonly DocumentFont[]): DocumentFont[] {
  const seen = new Set<string>();
  const joined = [...a, ...b].filter((font) => !seen.has(font.name) && seen.add(font.name));
  return joined.sort((x, y) => byCodePoints(x.name, y.name));
}

/**
 * Reads `pages` pages in pieces of FONT_PIECE_PAGES, one piece at a time,
 * joining each answer into the last; answers null as soon as `current` says
 * the reading is no longer wanted. A failed piece fails the whole reading.
 */
export async function readInPieces<T>(
  pages: number,
  read: (count: number, first: number) => Promise<T>,
  join: (sofar: T, piece: T) => T,
  empty: T,
  current: () => boolean,
): Promise<T | null> {
  let sofar = empty;
  for (let first = 0; first < pages; first += FONT_PIECE_PAGES) {
    const piece = await read(Math.min(FONT_PIECE_PAGES, pages - first), first);
    if (!current()) return null;
    sofar = join(sofar, piece);
  }
  return sofar;
}
