// The search panel in a tab: runs the tab's search and shows the panel
// while it is open. Stays mounted while closed, so closing empties the hits.
import { useState } from "react";
import { goToPage } from "../workspace/navigation";
import { closeSearch, setMatchCase, setQuery, setWholeWord } from "../workspace/searchState";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { SearchPanel } from "./SearchPanel";
import { stepHit } from "./searchRun";
import { useSearchRun, type SearchReport } from "./useSearchRun";

export function SearchSlot() {
  const ws = useWorkspace();
  const searchOpen = useTab((s) => s.searchOpen);
  const query = useTab((s) => s.query);
  const matchCase = useTab((s) => s.matchCase);
  const wholeWord = useTab((s) => s.wholeWord);
  const pages = useTab((s) => s.lists.pages);
  const handles = useTab((s) => s.handles);
  const documents = useTab((s) => s.documents);
  const hits = useTab((s) => s.hits);
  const activeHit = useTab((s) => s.activeHit);
  const [busy, setBusy] = useState(false);
  const [searched, setSearched] = useState(false);

  useSearchRun({ searchOpen, query, matchCase, wholeWord, pages, handles, documents }, (report: SearchReport) => {
    switch (report.kind) {
      case "cleared":
        setBusy(false);
        setSearched(false);
        ws.store.update((s) => (s.hits.length === 0 ? s : { ...s, hits: [], activeHit: 0 }));
        return;
      case "start":
        setBusy(true);
        return;
      case "done":
        setBusy(false);
        setSearched(true);
        ws.store.update((s) => ({ ...s, hits: report.hits, activeHit: report.activeHit ?? 0 }));
        if (report.hits.length > 0) ws.store.dispatch(goToPage, report.hits[0].page);
        return;
      case "failed":
        setBusy(false);
        ws.store.update((s) => ({ ...s, error: report.message }));
        return;
    }
  });

  if (!searchOpen) return null;
  const pick = (index: number) => {
    const hit = ws.store.get().hits[index];
    if (!hit) return;
    ws.store.update((s) => ({ ...s, activeHit: index }));
    ws.store.dispatch(goToPage, hit.page);
  };
  const active = hits.length > 0 ? activeHit : null;
  return (
    <div className="search-wrap">
      <SearchPanel
        hits={hits}
        query={query}
        onQueryChange={(text) => ws.store.dispatch(setQuery, text)}
        matchCase={matchCase}
        onMatchCaseChange={(flag) => ws.store.dispatch(setMatchCase, flag)}
        wholeWord={wholeWord}
        onWholeWordChange={(flag) => ws.store.dispatch(setWholeWord, flag)}
        busy={busy}
        searched={searched}
        active={active}
        onPick={pick}
        onStep={(d) => {
          const next = stepHit(active, d, hits.length);
          if (next !== null) pick(next);
        }}
        onClose={() => ws.store.dispatch(closeSearch)}
      />
    </div>
  );
}
