// The list of hits. Only the rows in the list's view, and a few beyond its
// edges, are in the document; two gaps stand for the rest, so the list is as
// high as all its rows and its scrollbar is that of the whole list. A long
// answer is therefore listed as quickly as a short one. Rows follow a
// scroll in the same frame, and the active hit is scrolled into the view.
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { SearchHit } from "../engine/wire";
import { useT } from "../i18n";
import { hitRow, withoutUnnamed } from "./hitContext";
import { hitWindow } from "./hitWindow";

export type HitListProps = {
  hits: readonly SearchHit[];
  active: number | null;
  query: string;
  matchCase: boolean;
  onPick: (index: number) => void;
  /** One row's height in pixels, and the ref that measures it. */
  rowHeight: number;
  measureRow: (row: HTMLElement | null) => (() => void) | undefined;
};

/** The list's view is at most half the window high (`.search-list`'s max-height). */
const viewHeight = () => window.innerHeight / 2;

/** Given a new list of hits, the panel mounts a new HitList: it starts at its top. */
export function HitList(props: HitListProps) {
  const { hits, active, rowHeight } = props;
  const list = useRef<HTMLDivElement>(null);
  // The list's offset as last drawn; `scrolled` follows every scroll event.
  const [offset, setOffset] = useState(0);
  const scrolled = useRef(0);
  const [view, setView] = useState(viewHeight);
  const { first, end } = hitWindow(offset, view, rowHeight, hits.length);

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    const onScroll = () => {
      scrolled.current = element.scrollTop;
      const next = hitWindow(scrolled.current, view, rowHeight, hits.length);
      // Drawn in the scroll's own frame, so no row is missing from it.
      if (next.first !== first || next.end !== end) flushSync(() => setOffset(scrolled.current));
    };
    const onResize = () => setView(viewHeight());
    element.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", onResize);
    return () => {
      element.removeEventListener("scroll", onScroll);
      window.removeEventListener("resize", onResize);
    };
  }, [first, end, view, rowHeight, hits.length]);

  // The active hit scrolled into the list's view. A row well inside the view
  // as last scrolled needs no reading of the layout.
  useLayoutEffect(() => {
    const element = list.current;
    if (active === null || !element) return;
    const top = active * rowHeight;
    if (top >= scrolled.current && top + 2 * rowHeight <= scrolled.current + view) return;
    const height = element.clientHeight;
    const at = element.scrollTop;
    const wanted = top < at ? top : top + rowHeight > at + height ? top + rowHeight - height : at;
    if (wanted === at) return;
    element.scrollTop = wanted;
    scrolled.current = element.scrollTop;
    setOffset(scrolled.current);
  }, [active, rowHeight, view]);

  // A row with the keyboard's focus stays in the document where its place
  // leaves the window, drawn at that place, so a scroll of the list does not
  // take the focus away. It keeps its position among its siblings, so it is
  // never moved in the document (a moved element loses the focus).
  const [focused, setFocused] = useState<number | null>(null);
  const kept = focused !== null && focused < hits.length && (focused < first || focused >= end) ? focused : null;
  const row = (i: number, away: boolean) => (
    <HitRow
      key={i}
      hit={hits[i]}
      index={i}
      count={hits.length}
      active={i === active}
      query={props.query}
      matchCase={props.matchCase}
      onPick={props.onPick}
      measure={i === first ? props.measureRow : undefined}
      top={away ? i * rowHeight : undefined}
    />
  );
  const rows = [];
  if (kept !== null && kept < first) rows.push(row(kept, true));
  for (let i = first; i < end; i++) rows.push(row(i, false));
  if (kept !== null && kept >= end) rows.push(row(kept, true));
  return (
    <div
      ref={list}
      className="search-list"
      role="listbox"
      onFocus={(event) => setFocused(rowIndex(event.target))}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(null);
      }}
    >
      <div key="above" className="search-gap" style={{ height: first * rowHeight }} />
      {rows}
      <div key="below" className="search-gap" style={{ height: (hits.length - end) * rowHeight }} />
    </div>
  );
}

/** The index of the row an element is, or null for anything else. */
function rowIndex(element: EventTarget): number | null {
  if (!(element instanceof HTMLElement) || element.getAttribute("role") !== "option") return null;
  return Number(element.getAttribute("aria-posinset")) - 1;
}

/**
 * A hit's row: its page, the words before the match, the match marked, and
 * the rest. A step redraws only the two rows whose activity changes.
 */
const HitRow = memo(function HitRow(props: {
  hit: SearchHit;
  index: number;
  count: number;
  active: boolean;
  query: string;
  matchCase: boolean;
  onPick: (index: number) => void;
  measure?: (row: HTMLElement | null) => (() => void) | undefined;
  /** Where a row kept outside the window is drawn, pixels from the list's top. */
  top?: number;
}) {
  const t = useT();
  const { hit, index, onPick } = props;
  const { before, match, after } = hitRow(hit.context, props.query, props.matchCase);
  return (
    <button
      ref={props.measure}
      type="button"
      role="option"
      aria-selected={props.active}
      aria-posinset={index + 1}
      aria-setsize={props.count}
      className={props.active ? "search-hit active" : "search-hit"}
      style={props.top === undefined ? undefined : { position: "absolute", top: props.top, left: 0, right: 0 }}
      onClick={() => onPick(index)}
    >
      <span className="search-page">
        {t("с.")} {hit.page + 1}
      </span>
      <span className="search-context" title={withoutUnnamed(hit.context)}>
        {before}
        {match && <mark>{match}</mark>}
        {after}
      </span>
    </button>
  );
});
