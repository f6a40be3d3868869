// A small external store: state changes only through pure actions
// `(state, payload) -> state`, and components subscribe to the slice they
// read, so a change re-renders only what depends on it.
import { useSyncExternalStore } from "react";

export type Action<S, P> = (state: S, payload: P) => S;

export interface Store<S> {
  get(): S;
  /**
   * Applies a pure action; listeners run only when the state object changed,
   * and every listener runs after the newest change (a change made by a
   * listener cuts short the round of the change before it).
   */
  dispatch(action: (state: S) => S): void;
  dispatch<P>(action: Action<S, P>, payload: P): void;
  subscribe(listener: () => void): () => void;
}

/**
 * A store of `initial`. `settle`, when given, sees every change (the state
 * before and after an action) and answers the state to keep: rules that hold
 * whichever action changed what they depend on.
 */
export function createStore<S>(initial: S, settle?: (before: S, after: S) => S): Store<S> {
  let state = initial;
  let changes = 0;
  const listeners = new Set<() => void>();
  const set = (changed: S) => {
    const next = settle && !Object.is(changed, state) ? settle(state, changed) : changed;
    if (Object.is(next, state)) return;
    state = next;
    const change = ++changes;
    for (const listener of [...listeners]) {
      // A listener changed the state again: that change has told every
      // listener of the newer state, so the rest need not hear of this one.
      if (change !== changes) return;
      listener();
    }
  };
  return {
    get: () => state,
    dispatch: <P>(action: Action<S, P>, payload?: P) => set(action(state, payload as P)),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** Reads a slice of a store; re-renders only when the slice changes (by Object.is). */
export function useStore<S, T>(store: Store<S>, select: (state: S) => T): T {
  return useSyncExternalStore(store.subscribe, () => select(store.get()));
}
