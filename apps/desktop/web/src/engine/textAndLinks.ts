// Text pieces and links of recently shown pages, shared by every tab. An
// entry is keyed by document id, page index and that page's revision (raised
// by the caller after each live edit of the page), so an edited page is asked
// for anew wherever it stands in the plan. Entries leave strictly in the
// order they were stored; a failure is answered as empty lists and not kept.
import type { DocumentHandle } from "./documentHandle";
import type { PageLink, TextPiece } from "./wire";

export type TextAndLinks = { runs: TextPiece[]; links: PageLink[] };

export const TEXT_AND_LINKS_ENTRIES = 24;

const stored = new Map<string, TextAndLinks>();
const inFlight = new Map<string, Promise<TextAndLinks>>();

/** The page's text and links; never rejects. `source` is the document id, `page` the index in it. */
export function pageTextAndLinks(
  handle: Pick<DocumentHandle, "pageText" | "pageLinks">,
  source: number,
  page: number,
  revision: number,
): Promise<TextAndLinks> {
  const key = `${source}:${page}:${revision}`;
  const hit = stored.get(key);
  if (hit) return Promise.resolve(hit);
  const pending = inFlight.get(key);
  if (pending) return pending;

  const request = Promise.allSettled([
    attempt(() => handle.pageText(page)),
    attempt(() => handle.pageLinks(page)),
  ]).then(([runs, links]) => {
    inFlight.delete(key);
    if (runs.status === "rejected" || links.status === "rejected") return { runs: [], links: [] };
    const entry = { runs: runs.value, links: links.value };
    stored.set(key, entry);
    while (stored.size > TEXT_AND_LINKS_ENTRIES) stored.delete(stored.keys().next().value!);
    return entry;
  });
  inFlight.set(key, request);
  return request;
}

// A call that throws instead of rejecting still counts as a failure.
function attempt<T>(call: () => Promise<T>): Promise<T> {
  try {
    return call();
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Empties the cache (tests only). */
export function resetTextAndLinksCacheForTests(): void {
  stored.clear();
  inFlight.clear();
}
