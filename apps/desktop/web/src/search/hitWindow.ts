// Which rows of the hit list are in the document: those in the list's view
// and a few beyond each of its edges, so a scroll by a wheel step shows rows
// already there. The rows share one height, so the rest of the list is two
// gaps of known height and the scrollbar is that of the whole list.

/** Rows kept beyond each edge of the list's view. */
export const ROW_MARGIN = 8;

export type HitWindow = { first: number; end: number };

/**
 * The rows from `first` up to (not including) `end` for a list of `count`
 * rows of `rowHeight` pixels, scrolled `offset` pixels down, whose view is
 * at most `viewHeight` pixels high.
 */
export function hitWindow(offset: number, viewHeight: number, rowHeight: number, count: number): HitWindow {
  // An offset past the list's end (a list that got shorter) is taken as its end.
  const at = Math.min(offset, Math.max(0, count * rowHeight - viewHeight));
  const top = Math.max(0, Math.floor(at / rowHeight));
  const bottom = Math.ceil((at + viewHeight) / rowHeight);
  const first = Math.min(count, Math.max(0, top - ROW_MARGIN));
  const end = Math.min(count, bottom + ROW_MARGIN);
  return { first, end: Math.max(first, end) };
}
