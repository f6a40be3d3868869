import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RenderedPage } from "../engine/render";
import { BAND_PIXELS, drawInBands } from "./bandedDraw";

class FakeImageData {
  constructor(
    readonly data: Uint8ClampedArray,
    readonly width: number,
    readonly height: number,
  ) {}
}

const page = (width: number, height: number): RenderedPage => ({
  width,
  height,
  rgba: new Uint8Array(width * height * 4),
});

/** A canvas whose context records the rows each put covers. */
function fakeCanvas() {
  const puts: [number, number][] = [];
  const context = {
    putImageData: (_data: unknown, _x: number, _y: number, _dx: number, dy: number, _dw: number, dh: number) =>
      void puts.push([dy, dh]),
  };
  const canvas = { width: 0, height: 0, getContext: () => context } as unknown as HTMLCanvasElement;
  return { canvas, puts };
}

/** Frames run when the test says so. */
function manualFrames() {
  const waiting: (() => void)[] = [];
  return {
    frames: (step: () => void) => void waiting.push(step),
    next: () => waiting.shift()?.(),
    get pending() {
      return waiting.length;
    },
  };
}

describe("drawInBands", () => {
  beforeEach(() => vi.stubGlobal("ImageData", FakeImageData));
  afterEach(() => vi.unstubAllGlobals());

  it("puts every row once, a band per step, and answers once the last is in", async () => {
    const { canvas, puts } = fakeCanvas();
    const frames = manualFrames();
    const width = 1000;
    const height = Math.floor((BAND_PIXELS / width) * 2.5);
    let done: boolean | null = null;
    void drawInBands(canvas, page(width, height), () => true, frames.frames).then((value) => (done = value));
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    expect(puts).toHaveLength(1);
    while (frames.pending > 0) {
      await Promise.resolve();
      expect(done).toBeNull();
      frames.next();
    }
    await Promise.resolve();
    expect(done).toBe(true);
    expect(puts).toHaveLength(3);
    // The bands follow one another and end at the last row.
    let row = 0;
    for (const [y, h] of puts) {
      expect(y).toBe(row);
      expect(h * width).toBeLessThanOrEqual(BAND_PIXELS);
      row += h;
    }
    expect(row).toBe(height);
  });

  it("stops, answering false, once the drawing is no longer wanted", async () => {
    const { canvas, puts } = fakeCanvas();
    const frames = manualFrames();
    let live = true;
    const answer = drawInBands(canvas, page(1000, 1000), () => live, frames.frames);
    frames.next();
    live = false;
    frames.next();
    expect(await answer).toBe(false);
    expect(puts).toHaveLength(2);
    expect(frames.pending).toBe(0);
  });

  it("puts a small picture at once, and draws nothing of an empty one", async () => {
    const { canvas, puts } = fakeCanvas();
    const frames = manualFrames();
    expect(await drawInBands(canvas, page(100, 100), () => true, frames.frames)).toBe(true);
    expect(puts).toEqual([[0, 100]]);
    expect(await drawInBands(canvas, page(0, 0), () => true, frames.frames)).toBe(false);
    expect(puts).toHaveLength(1);
  });
});
