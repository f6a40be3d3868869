// A small external store: state changes only through pure actions
// `(state, payload) -> state`, and components subscribe to the slice they
// read, so a change re-renders only what depends on it.
import { useSyncExternalStore } from "react";

export type Action<S, P> = (state: S, payload: P) => S;

export interface Store<S> {
  get(): S;
  /** Applies a pure action; listeners run only when the state object changed. */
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
  const listeners = new Set<() => void>();
  const set = (changed: S) => {
    const next = settle && !Object.is(changed, state) ? settle(state, changed) : changed;
    if (Object.is(next, state)) return;
    state = next;
    for (const listener of [...listeners]) listener();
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
