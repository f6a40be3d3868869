import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { afterPaint } from "./afterPaint";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("afterPaint", () => {
  it("runs the task once, after the next frame, or after a while when no frame comes", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    try {
      const ran: string[] = [];
      afterPaint(() => ran.push("framed"));
      vi.advanceTimersByTime(10);
      expect(ran).toEqual([]);
      frames.splice(0).forEach((frame) => frame(0));
      vi.advanceTimersByTime(0);
      expect(ran).toEqual(["framed"]);

      afterPaint(() => ran.push("unframed"));
      vi.advanceTimersByTime(1000);
      frames.splice(0).forEach((frame) => frame(0));
      vi.advanceTimersByTime(1000);
      expect(ran).toEqual(["framed", "unframed"]);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
