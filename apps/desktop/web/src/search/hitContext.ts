// A hit's row in the search list: the words just before the match, the match
// itself (marked) and what follows. The engine's context holds up to 40
// characters on either side of the match, more than a row shows before its
// ellipsis; so the row keeps only the end of the text before the match.

const ELLIPSIS = "…";
/** The engine's context starts this many characters before the match (after its own ellipsis). */
const CONTEXT_BEFORE = 40;
/** Characters of the text before the match a row keeps. */
export const ROW_LEAD = 14;

export type HitRow = { before: string; match: string; after: string };

/** Glyphs the file gives no letter for come as U+FFFD; a run of them (spaces between included). */
const UNNAMED = /\uFFFD(?:[\s\uFFFD]*\uFFFD)?/gu;

/**
 * The text as a row shows it: a run of glyphs without letters becomes one
 * ellipsis (text left out), never a row of replacement marks.
 */
export function withoutUnnamed(text: string): string {
  return text.replace(UNNAMED, ELLIPSIS).replace(/…(?:\s*…)+/gu, ELLIPSIS);
}

const collapse = (text: string) => text.trim().split(/\s+/u).filter(Boolean).join(" ");

/** Where `needle` occurs in `hay`, every start. */
function starts(hay: string, needle: string): number[] {
  const found: number[] = [];
  for (let at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) found.push(at);
  return found;
}

/**
 * Splits a hit's context around its match. The engine collapses white space
 * in the context, so the query is collapsed alike; without case matching the
 * comparison ignores case. When the query occurs more than once, the
 * occurrence nearest to where the engine put the match is taken. A context
 * where the query is not found (a match the engine made by folding) is
 * shown whole, nothing marked.
 */
export function hitRow(context: string, query: string, matchCase: boolean): HitRow {
  const { before, match, after } = splitContext(context, query, matchCase);
  return { before: withoutUnnamed(before), match: withoutUnnamed(match), after: withoutUnnamed(after) };
}

function splitContext(context: string, query: string, matchCase: boolean): HitRow {
  const needle = collapse(query);
  const fold = (text: string) => (matchCase ? text : text.toLowerCase());
  const hay = fold(context);
  const found = needle === "" || hay.length !== context.length ? [] : starts(hay, fold(needle));
  if (found.length === 0) return { before: "", match: "", after: context };
  const leading = context.startsWith(ELLIPSIS);
  const trailing = context.endsWith(ELLIPSIS);
  // With an ellipsis in front the match starts 40 characters after it (less
  // the white space collapsed); a short page has none, a page's start neither.
  const expected = leading ? CONTEXT_BEFORE + 1 : trailing ? context.length - 1 - needle.length - CONTEXT_BEFORE : 0;
  const at = found.reduce((best, start) => (Math.abs(start - expected) < Math.abs(best - expected) ? start : best));
  const end = at + needle.length;
  return { before: shortLead(context.slice(0, at)), match: context.slice(at, end), after: context.slice(end) };
}

/** The end of the text before a match, at most ROW_LEAD characters, begun at a word when it is cut. */
function shortLead(text: string): string {
  if (text.length <= ROW_LEAD) return text;
  const tail = text.slice(text.length - ROW_LEAD);
  const space = tail.indexOf(" ");
  // Cut at the first word boundary of the tail, unless that leaves nothing of it.
  const kept = space >= 0 && space < tail.length - 1 ? tail.slice(space + 1) : tail;
  return ELLIPSIS + kept;
}
