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

/** Steps (the tasks the bands are drawn in) run when the test says so. */
function manualSteps() {
  const waiting: (() => void)[] = [];
  return {
    run: (step: () => void) => void waiting.push(step),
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
    const steps = manualSteps();
    const width = 1000;
    const height = Math.floor((BAND_PIXELS / width) * 2.5);
    let done: boolean | null = null;
    void drawInBands(canvas, page(width, height), () => true, steps.run).then((value) => (done = value));
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    expect(puts).toHaveLength(1);
    while (steps.pending > 0) {
      await Promise.resolve();
      expect(done).toBeNull();
      steps.next();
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
    const steps = manualSteps();
    let live = true;
    const answer = drawInBands(canvas, page(1000, 1000), () => live, steps.run);
    steps.next();
    live = false;
    steps.next();
    expect(await answer).toBe(false);
    expect(puts).toHaveLength(2);
    expect(steps.pending).toBe(0);
  });

  it("puts a small picture at once, and draws nothing of an empty one", async () => {
    const { canvas, puts } = fakeCanvas();
    const steps = manualSteps();
    expect(await drawInBands(canvas, page(100, 100), () => true, steps.run)).toBe(true);
    expect(puts).toEqual([[0, 100]]);
    expect(await drawInBands(canvas, page(0, 0), () => true, steps.run)).toBe(false);
    expect(puts).toHaveLength(1);
  });
});
