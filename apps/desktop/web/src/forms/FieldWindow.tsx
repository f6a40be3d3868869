// A long list of fields shown as a window: only the entries near the
// scrolled place are in the document, with room kept above and below for
// the rest, so a form of tens of thousands of fields scrolls as lightly as
// a short one and every field is reached by scrolling.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Entries in the document at once. */
export const WINDOW_SIZE = 80;
/** The height an entry is taken to have until entries are measured. */
const ESTIMATED_ENTRY = 76;

type Props = {
  count: number;
  renderEntry: (index: number) => ReactNode;
};

/** The nearest ancestor that scrolls (the panel's frame), or the page. */
function scrollerOf(element: HTMLElement): HTMLElement {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow === "auto" || overflow === "scroll") return at;
  }
  return document.scrollingElement instanceof HTMLElement ? document.scrollingElement : document.body;
}

export function FieldWindow({ count, renderEntry }: Props) {
  const list = useRef<HTMLUListElement>(null);
  const entryHeight = useRef(ESTIMATED_ENTRY);
  const [first, setFirst] = useState(0);
  const start = Math.max(0, Math.min(first, count - WINDOW_SIZE));
  const end = Math.min(count, start + WINDOW_SIZE);

  // The entries drawn tell how tall an entry is.
  useLayoutEffect(() => {
    const rows = list.current?.querySelectorAll<HTMLElement>(":scope > li[data-entry]");
    if (!rows || rows.length < 2) return;
    const span = rows[rows.length - 1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top;
    if (span > 0) entryHeight.current = span / (rows.length - 1);
  });

  useEffect(() => {
    const element = list.current;
    if (!element) return;
    const scroller = scrollerOf(element);
    const follow = () => {
      const listTop = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
      const seen = Math.floor((scroller.scrollTop - listTop) / entryHeight.current);
      const wanted = Math.max(0, Math.min(seen - Math.floor(WINDOW_SIZE / 4), count - WINDOW_SIZE));
      setFirst((now) => (Math.abs(now - wanted) >= WINDOW_SIZE / 4 ? wanted : now));
    };
    scroller.addEventListener("scroll", follow, { passive: true });
    return () => scroller.removeEventListener("scroll", follow);
  }, [count]);

  const entries: ReactNode[] = [];
  for (let index = start; index < end; index++) entries.push(renderEntry(index));
  return (
    <ul className="form-list" ref={list}>
      {start > 0 && <li className="form-room" aria-hidden="true" style={{ height: start * entryHeight.current }} />}
      {entries}
      {end < count && (
        <li className="form-room" aria-hidden="true" style={{ height: (count - end) * entryHeight.current }} />
      )}
    </ul>
  );
}
