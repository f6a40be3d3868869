// Runs a tab's search whenever the panel opens, the query or an option
// changes, or the planned pages change, for as long as the tab lives
// (whichever mode shows). A run overtaken by a newer one changes nothing.
// A search the documents have answered before, with nothing changed since,
// is answered at once from what they kept.
import type { Ctx } from "../workspace/context";
import type { WorkspaceState } from "../workspace/state";
import { searchCleared, searchFailed, searchFinished, searchStarted } from "./searchActions";
import {
  createRunCounter,
  keptHits,
  orderHits,
  planSearchKey,
  searchHandles,
  shownGeometry,
  type PlanHit,
} from "./searchRun";

export function watchSearch(ctx: Ctx): { start(): void; stop(): void } {
  const runs = createRunCounter();
  let seen: string | null = null;
  /** The query and options of the last finished run; null once the hits were cleared. */
  let lastQuery: string | null = null;
  // The plan's key is read again only for a new list of pages: this runs on
  // every change of the tab, and a long plan's key takes a while to build.
  let keyedPages: WorkspaceState["lists"]["pages"] | null = null;
  let planKey = "";

  const inputs = (s: WorkspaceState) => {
    if (s.lists.pages !== keyedPages) {
      keyedPages = s.lists.pages;
      planKey = planSearchKey(keyedPages);
    }
    return [s.searchOpen, s.query, s.matchCase, s.wholeWord, planKey].join("\u0000");
  };

  function check() {
    const state = ctx.get();
    const key = inputs(state);
    if (key === seen) return;
    seen = key;
    const run = runs.start();
    if (!state.searchOpen || state.query.trim() === "") {
      lastQuery = null;
      ctx.store.dispatch(searchCleared);
      return;
    }
    const wanted = [state.query, state.matchCase, state.wholeWord].join("\u0000");
    const { handles, documents } = state;
    const { pages } = state.lists;
    const options = { matchCase: state.matchCase, wholeWord: state.wholeWord };
    const finish = (found: PlanHit[]) => {
      const fresh = wanted !== lastQuery;
      lastQuery = wanted;
      // The handles have read the own rotations of the pages hit by now: their summaries are the newest.
      const current = new Map(documents);
      for (const [source, handle] of handles) if (handle.info) current.set(source, handle.info);
      const hits = orderHits(found, shownGeometry(pages, current));
      ctx.store.dispatch(searchFinished, { hits, fresh });
    };
    // The same search on unchanged documents is answered from what they kept, in one update.
    const kept = keptHits(handles, pages, state.query, options);
    if (kept) return finish(kept);
    ctx.store.dispatch(searchStarted);
    searchHandles(handles, pages, state.query, options).then(
      (found) => {
        if (runs.isLatest(run)) finish(found);
      },
      (error: unknown) => {
        if (runs.isLatest(run)) ctx.store.dispatch(searchFailed, ctx.errorMessage(error));
      },
    );
  }

  let unsubscribe: (() => void) | null = null;
  return {
    start() {
      if (unsubscribe) return;
      unsubscribe = ctx.store.subscribe(check);
      check();
    },
    stop() {
      unsubscribe?.();
      unsubscribe = null;
      seen = null;
      runs.start();
    },
  };
}
