// Listening to the window shell while a component is mounted. The shell's
// subscriptions (events, drops, the close request) hand back their stop
// function only once they are in place, which may be after the component
// went away: that late stop is then called at once, so no listener outlives
// its component.
import { useEffect } from "react";

/** Stops listening. */
export type Unsubscribe = () => void;

/**
 * Starts `subscribe` and returns the cleanup that ends it. `live` tells the
 * subscription, also before its stop function is known, whether it is still
 * wanted. A subscription that fails leaves nothing to stop.
 */
export function subscribeWhileLive(subscribe: (live: () => boolean) => Promise<Unsubscribe>): () => void {
  let gone = false;
  let stop: Unsubscribe | null = null;
  subscribe(() => !gone).then(
    (unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)),
    () => undefined,
  );
  return () => {
    gone = true;
    stop?.();
    stop = null;
  };
}

/**
 * Keeps the subscription `subscribe` makes while the component is mounted,
 * starting it again when `subscribe` changes (keep it stable with useCallback).
 */
export function useSubscription(subscribe: (live: () => boolean) => Promise<Unsubscribe>): void {
  useEffect(() => subscribeWhileLive(subscribe), [subscribe]);
}
