import { act, render } from "@testing-library/react";
import { useCallback } from "react";
import { describe, expect, it, vi } from "vitest";
import { useSubscription, type Unsubscribe } from "./useSubscription";

/** A subscription whose stop function arrives when the test says so. */
function deferredSubscription() {
  let hand: (stop: Unsubscribe) => void = () => undefined;
  let fail: (error: unknown) => void = () => undefined;
  const stop = vi.fn();
  let live: () => boolean = () => false;
  const subscribe = vi.fn(
    (isLive: () => boolean) =>
      new Promise<Unsubscribe>((resolve, reject) => {
        live = isLive;
        hand = resolve;
        fail = reject;
      }),
  );
  return {
    subscribe,
    stop,
    live: () => live(),
    arrive: () => act(async () => hand(stop)),
    fail: (error: unknown) => act(async () => fail(error)),
  };
}

function Listener({ subscribe }: { subscribe: (live: () => boolean) => Promise<Unsubscribe> }) {
  const stable = useCallback((live: () => boolean) => subscribe(live), [subscribe]);
  useSubscription(stable);
  return null;
}

describe("useSubscription", () => {
  it("stops the subscription when the component goes away", async () => {
    const s = deferredSubscription();
    const view = render(<Listener subscribe={s.subscribe} />);
    await s.arrive();
    expect(s.live()).toBe(true);
    expect(s.stop).not.toHaveBeenCalled();
    view.unmount();
    expect(s.stop).toHaveBeenCalledTimes(1);
    expect(s.live()).toBe(false);
  });

  it("stops at once a subscription whose stop arrives after the component went away", async () => {
    const s = deferredSubscription();
    const view = render(<Listener subscribe={s.subscribe} />);
    view.unmount();
    expect(s.live()).toBe(false);
    expect(s.stop).not.toHaveBeenCalled();
    await s.arrive();
    expect(s.stop).toHaveBeenCalledTimes(1);
  });

  it("a subscription that fails leaves nothing to stop and no unhandled rejection", async () => {
    const s = deferredSubscription();
    const view = render(<Listener subscribe={s.subscribe} />);
    await s.fail(new Error("нет окна"));
    view.unmount();
    expect(s.stop).not.toHaveBeenCalled();
  });

  it("a new subscribe ends the old subscription and starts again", async () => {
    const first = deferredSubscription();
    const second = deferredSubscription();
    const view = render(<Listener subscribe={first.subscribe} />);
    await first.arrive();
    view.rerender(<Listener subscribe={second.subscribe} />);
    expect(first.stop).toHaveBeenCalledTimes(1);
    await second.arrive();
    expect(second.live()).toBe(true);
    view.unmount();
    expect(second.stop).toHaveBeenCalledTimes(1);
  });
});
