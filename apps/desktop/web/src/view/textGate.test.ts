import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LayoutItem } from "./layout";
import { TEXT_QUIET_MS, TextGate, useTextAllowed, useViewTextGate } from "./textGate";

// Ten pages 1000 px high, 1024 px apart, in a view 800 px high.
const items: LayoutItem[] = Array.from({ length: 10 }, (_, i) => ({
  top: 24 + i * 1024,
  width: 700,
  height: 1000,
  scale: 1,
  shownWidthPt: 700,
  shownHeightPt: 1000,
  ownRotationDeg: 0,
  side: 0,
}));

function gateAt(top: number) {
  const gate = new TextGate();
  gate.place(items, 800);
  gate.at(top);
  return gate;
}

const allowed = (gate: TextGate) => items.map((_, i) => i).filter((i) => gate.allows(i));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "setTimeout", "clearTimeout"] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the text gate", () => {
  it("lets the pages in and near a still view lay their text out, not those further off", () => {
    // The view shows 3072..3872: pages 3 (2..) and 4 (3..), with half a view around it.
    expect(allowed(gateAt(3072))).toEqual([2, 3, 4]);
  });

  it("holds every page back while the reader scrolls, until a pause and a frame without a scroll", () => {
    const gate = gateAt(0);
    gate.scrolled(40, true);
    expect(allowed(gate)).toEqual([]);
    vi.advanceTimersByTime(TEXT_QUIET_MS);
    // The time has passed, but a frame may still bring a scroll: a long frame is not a pause.
    gate.scrolled(4096, true);
    vi.advanceTimersByTime(20);
    expect(allowed(gate)).toEqual([]);
    vi.advanceTimersByTime(TEXT_QUIET_MS + 20);
    expect(allowed(gate)).toEqual([3, 4, 5]);
  });

  it("follows the view's own scrolling (a jump, a restored place) at once", () => {
    const gate = gateAt(0);
    const told = vi.fn();
    gate.subscribe(told);
    gate.scrolled(8192, false);
    expect(told).toHaveBeenCalled();
    expect(allowed(gate)).toEqual([7, 8, 9]);
  });

  it("lets every page lay its text out while a button is held in the view", () => {
    const gate = gateAt(0);
    gate.scrolled(4096, true);
    gate.hold(true);
    expect(allowed(gate)).toEqual(items.map((_, i) => i));
    gate.hold(false);
    expect(allowed(gate)).toEqual([]);
  });
});

describe("useTextAllowed", () => {
  it("keeps a page's text once it was laid out, while the reader scrolls on", () => {
    const gate = gateAt(0);
    const { result } = renderHook(({ position }) => useTextAllowed(gate, position), { initialProps: { position: 0 } });
    expect(result.current).toBe(true);
    act(() => gate.scrolled(40, true));
    expect(result.current).toBe(true);
  });

  it("gives a page mounted while the reader scrolls its text once scrolling pauses", () => {
    const gate = gateAt(0);
    act(() => gate.scrolled(2048, true));
    const { result } = renderHook(() => useTextAllowed(gate, 2));
    expect(result.current).toBe(false);
    act(() => void vi.advanceTimersByTime(TEXT_QUIET_MS + 20));
    expect(result.current).toBe(true);
  });

  it("always allows without a gate", () => {
    const { result } = renderHook(() => useTextAllowed(undefined, 5));
    expect(result.current).toBe(true);
  });
});

describe("useViewTextGate", () => {
  const layout = { items, height: 10 * 1024, width: 700 };

  it("ends a hold when the button is let go anywhere in the window, and no more once the view goes", () => {
    const { result, unmount } = renderHook(() => useViewTextGate(layout, 800));
    const gate = result.current;
    gate.at(4096);
    gate.scrolled(4096, true);
    gate.hold(true);
    expect(allowed(gate)).toEqual(items.map((_, i) => i));
    window.dispatchEvent(new Event("pointerup"));
    expect(allowed(gate)).toEqual([]);
    gate.hold(true);
    window.dispatchEvent(new Event("pointercancel"));
    expect(allowed(gate)).toEqual([]);
    gate.hold(true);
    unmount();
    window.dispatchEvent(new Event("pointerup"));
    expect(allowed(gate)).toEqual(items.map((_, i) => i));
  });

  it("tells its pages when they are laid out anew, for a new layout or view height", () => {
    const { result, rerender } = renderHook(({ at, height }) => useViewTextGate(at, height), {
      initialProps: { at: layout, height: 800 },
    });
    const told = vi.fn();
    result.current.subscribe(told);
    rerender({ at: layout, height: 800 });
    expect(told).not.toHaveBeenCalled();
    rerender({ at: { ...layout }, height: 800 });
    expect(told).toHaveBeenCalledTimes(1);
    rerender({ at: layout, height: 600 });
    expect(told).toHaveBeenCalledTimes(2);
    expect(result.current).toBeInstanceOf(TextGate);
  });
});
