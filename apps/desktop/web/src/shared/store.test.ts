import { describe, expect, it } from "vitest";
import { createStore } from "./store";

describe("store", () => {
  it("a listener that changes the state again: every listener hears of the newest state, once", () => {
    const store = createStore({ n: 0 });
    const heard: string[] = [];
    store.subscribe(() => heard.push(`a${store.get().n}`));
    store.subscribe(() => {
      heard.push(`b${store.get().n}`);
      if (store.get().n === 1) store.dispatch((s) => ({ n: s.n + 1 }));
    });
    store.subscribe(() => heard.push(`c${store.get().n}`));
    store.dispatch((s) => ({ n: s.n + 1 }));
    expect(store.get().n).toBe(2);
    expect(heard).toEqual(["a1", "b1", "a2", "b2", "c2"]);
  });

  it("an action that answers the same state tells no listener", () => {
    const store = createStore({ n: 0 });
    let heard = 0;
    store.subscribe(() => (heard += 1));
    store.dispatch((s) => s);
    expect(heard).toBe(0);
  });
});
