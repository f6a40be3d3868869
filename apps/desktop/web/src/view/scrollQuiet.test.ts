import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ScrollQuiet } from "./scrollQuiet";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("work that waits for a still view", () => {
  it("runs at once in a still view, and in a scrolled one only once it has been still for the quiet time", () => {
    const quiet = new ScrollQuiet(150);
    const done: string[] = [];
    quiet.whenQuiet(() => done.push("still"));
    expect(done).toEqual(["still"]);

    quiet.scrolled();
    quiet.whenQuiet(() => done.push("first"));
    vi.advanceTimersByTime(100);
    quiet.scrolled();
    quiet.whenQuiet(() => done.push("second"));
    vi.advanceTimersByTime(149);
    expect(done).toEqual(["still"]);
    expect(quiet.scrolling).toBe(true);
    vi.advanceTimersByTime(1);
    expect(done).toEqual(["still", "first", "second"]);
    expect(quiet.scrolling).toBe(false);
  });

  it("drops work whose page went away, and all of it when the view is gone", () => {
    const quiet = new ScrollQuiet(150);
    const done: string[] = [];
    quiet.scrolled();
    const drop = quiet.whenQuiet(() => done.push("dropped"));
    quiet.whenQuiet(() => done.push("kept"));
    drop();
    vi.advanceTimersByTime(150);
    expect(done).toEqual(["kept"]);

    quiet.scrolled();
    quiet.whenQuiet(() => done.push("after dispose"));
    quiet.dispose();
    vi.advanceTimersByTime(500);
    expect(done).toEqual(["kept"]);
  });
});
