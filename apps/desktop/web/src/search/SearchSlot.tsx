// The search panel of a tab while it is open. The tab runs the search
// itself (it goes on in every mode); the panel shows the hits and sends the
// reader's query, options, picks and steps.
import { useCallback } from "react";
import { closeSearch, pickHit, setMatchCase, setQuery, setWholeWord, stepHit } from "./searchActions";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { SearchPanel } from "./SearchPanel";
import { COVERS_VIEW } from "../shared/coversView";

export function SearchSlot() {
  const searchOpen = useTab((s) => s.searchOpen);
  return searchOpen ? <OpenSearch /> : null;
}

function OpenSearch() {
  const { store } = useWorkspace();
  const query = useTab((s) => s.query);
  const matchCase = useTab((s) => s.matchCase);
  const wholeWord = useTab((s) => s.wholeWord);
  const hits = useTab((s) => s.hits);
  const activeHit = useTab((s) => s.activeHit);
  const busy = useTab((s) => s.searchBusy);
  const searched = useTab((s) => s.searched);
  const onQueryChange = useCallback((text: string) => store.dispatch(setQuery, text), [store]);
  const onPick = useCallback((index: number) => store.dispatch(pickHit, index), [store]);
  return (
    <div className="search-wrap" {...{ [COVERS_VIEW]: "" }}>
      <SearchPanel
        hits={hits}
        query={query}
        onQueryChange={onQueryChange}
        matchCase={matchCase}
        onMatchCaseChange={(flag) => store.dispatch(setMatchCase, flag)}
        wholeWord={wholeWord}
        onWholeWordChange={(flag) => store.dispatch(setWholeWord, flag)}
        busy={busy}
        searched={searched}
        active={activeHit}
        onPick={onPick}
        onStep={(direction) => store.dispatch(stepHit, direction)}
        onClose={() => store.dispatch(closeSearch)}
      />
    </div>
  );
}
