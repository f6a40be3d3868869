// The search slice of a tab's state: the panel, the query and its options,
// and the hits of the last run. Types only, with the slice's starting value;
// the search's actions and its runs are the search folder's own.
import type { SearchHit } from "../../engine/wire";

/** A hit as the tab keeps it: `page` is the plan position, and the document page it was found on. */
export type PlanHit = SearchHit & { source: number; pageIndex: number };

export type SearchSlice = {
  hits: readonly PlanHit[];
  activeHit: number | null;
  searchOpen: boolean;
  query: string;
  matchCase: boolean;
  wholeWord: boolean;
  /** A search runs. */
  searchBusy: boolean;
  /** A search has finished for the current query. */
  searched: boolean;
};

export const initialSearchSlice = (): SearchSlice => ({
  hits: [],
  activeHit: null,
  searchOpen: false,
  query: "",
  matchCase: false,
  wholeWord: false,
  searchBusy: false,
  searched: false,
});
