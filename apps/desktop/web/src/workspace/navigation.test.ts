import { describe, expect, it } from "vitest";
import { createStore } from "../shared/store";
import { goToPage, setZoom, viewShowsPage, watchPageNamed } from "./navigation";
import { initialWorkspaceState, type WorkspaceState } from "./state";

const tab = (pages: number): WorkspaceState => ({
  ...initialWorkspaceState("reader"),
  lists: {
    pages: Array.from({ length: pages }, (_, i) => ({ source: 1, pageIndex: i, rotationDeg: 0, key: i + 1 })),
    stamps: [],
    markups: [],
    cuts: new Set(),
  },
  nextKey: pages + 1,
});

describe("a page named to go to", () => {
  it("is told at once, as it is set, only when the pages keep their layout", () => {
    const store = createStore(tab(10));
    const told: number[] = [];
    const stop = watchPageNamed(store, (position) => told.push(position));
    store.dispatch(goToPage, 9);
    expect(told).toEqual([9]);
    store.dispatch(viewShowsPage, 4);
    store.dispatch(setZoom, 2);
    // The page and the zoom at once: the page would show at a size the view has not laid out.
    store.dispatch((state) => ({ ...setZoom(state, 1.5), current: 0 }));
    store.dispatch(goToPage, 0);
    expect(told).toEqual([9, 4]);
    stop();
    store.dispatch(goToPage, 5);
    expect(told).toEqual([9, 4]);
  });
});
