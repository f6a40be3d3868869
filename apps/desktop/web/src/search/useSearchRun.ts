// Runs a tab's search whenever the panel opens, the query or an option
// changes, or the planned pages change, and reports what the latest run
// found. A run overtaken by a newer one reports nothing.
import { useEffect, useRef } from "react";
import type { DocumentSummary, SearchHit } from "../engine/wire";
import { normalizeDeg, turnedSize } from "../shared/geometry";
import {
  createRunCounter,
  orderHits,
  planSearchKey,
  searchHandles,
  type Searchable,
  type SearchPlanPage,
  type ShownGeometry,
} from "./searchRun";

export type SearchReport =
  | { kind: "start" }
  | { kind: "cleared" }
  | { kind: "done"; hits: SearchHit[]; activeHit: number | null }
  | { kind: "failed"; message: string };

export type SearchInputs = {
  searchOpen: boolean;
  query: string;
  matchCase: boolean;
  wholeWord: boolean;
  pages: readonly SearchPlanPage[];
  handles: ReadonlyMap<number, Searchable>;
  documents: ReadonlyMap<number, DocumentSummary>;
};

/** How each plan position is shown: its own turn plus the planned one, and its unrotated size. */
function shownGeometry(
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

export function useSearchRun(inputs: SearchInputs, report: (r: SearchReport) => void): void {
  const runs = useRef(createRunCounter());
  const latest = useRef({ inputs, report });
  latest.current = { inputs, report };
  const planKey = planSearchKey(inputs.pages);
  const { searchOpen, query, matchCase, wholeWord } = inputs;

  useEffect(() => {
    const run = runs.current.start();
    const send = (r: SearchReport) => {
      if (runs.current.isLatest(run)) latest.current.report(r);
    };
    if (!searchOpen || query.trim() === "") {
      send({ kind: "cleared" });
      return;
    }
    const { pages, handles, documents } = latest.current.inputs;
    send({ kind: "start" });
    searchHandles(handles, pages, query, { matchCase, wholeWord }).then(
      (found) => {
        const hits = orderHits(found, shownGeometry(pages, documents));
        send({ kind: "done", hits, activeHit: hits.length > 0 ? 0 : null });
      },
      (error: unknown) => send({ kind: "failed", message: error instanceof Error ? error.message : String(error) }),
    );
  }, [searchOpen, query, matchCase, wholeWord, planKey]);
}
