import { describe, expect, it } from "vitest";
import { createStore } from "../shared/store";
import { goToPage, setZoom, viewShowsPage, watchGoTo } from "./navigation";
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

describe("a request to go to a page", () => {
  it("is made by going to another page, never by the reader's own scrolling", () => {
    let state = goToPage(tab(10), 7);
    expect(state.current).toBe(7);
    expect(state.goTo).toEqual({ page: 7, seq: 1 });
    // The page is current already (the reader may have scrolled into it): asked for again, all the same.
    expect(goToPage(state, 7).goTo).toEqual({ page: 7, seq: 2 });
    // The view reports the page the reader scrolled to: current, and no request.
    state = viewShowsPage(state, 3);
    expect(state.current).toBe(3);
    expect(state.goTo).toEqual({ page: 7, seq: 1 });
    // Going back to the page of the last request is a new request.
    expect(goToPage(state, 7).goTo).toEqual({ page: 7, seq: 2 });
    expect(goToPage(state, 40).goTo).toEqual({ page: 9, seq: 2 });
    // An empty plan has no page to go to.
    expect(goToPage(tab(0), 0)).toEqual(tab(0));
  });

  it("is told at once, as it is made, only when the pages keep their layout", () => {
    const store = createStore(tab(10));
    const told: number[] = [];
    const stop = watchGoTo(store, (position) => told.push(position));
    store.dispatch(goToPage, 9);
    expect(told).toEqual([9]);
    // The reader's scrolling asks for nothing: the view has that page in hand.
    store.dispatch(viewShowsPage, 4);
    store.dispatch(setZoom, 2);
    // The page and the zoom at once: the page would show at a size the view has not laid out.
    store.dispatch((state) => goToPage(setZoom(state, 1.5), 0));
    expect(told).toEqual([9]);
    store.dispatch(goToPage, 6);
    expect(told).toEqual([9, 6]);
    // The page current already, asked for again (Home on page 1 scrolled into).
    store.dispatch(goToPage, 6);
    expect(told).toEqual([9, 6, 6]);
    stop();
    store.dispatch(goToPage, 5);
    expect(told).toEqual([9, 6, 6]);
  });
});
