// Page pictures whose buffers go back to the deliveries: a buffer is written
// over by a later delivery only once no kept picture reads it.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AnswerBuffers, answerBuffers, takeAnswerBuffer } from "../../bridge/handoff";
import { readRenderAnswer, type RenderedPage, type SizeRequest } from "../../engine/render";
import { keepAnswerPixels, keepPixels, type Picture } from "../../shared/raster";
import { flushPromises } from "../../testing";
import { PagePicture, type PagePictureView } from "./pagePicture";
import { RenderQueue } from "./renderQueue";
import { PageBitmapStore, RegionStore } from "./stores";

const WIDTH = 200;
const HEIGHT = 280;

class FakeImageData {
  constructor(
    readonly data: Uint8ClampedArray,
    readonly width: number,
    readonly height: number,
  ) {}
}

/** The bytes a picture puts into a canvas, copied as putImageData does. */
function pixelsOf(picture: Picture): Uint8Array {
  let put: Uint8Array | null = null;
  const context = { putImageData: (data: FakeImageData) => (put = new Uint8Array(data.data)) };
  picture.drawInto(context as unknown as CanvasRenderingContext2D, 0, 0);
  if (!put) throw new Error("nothing was drawn");
  return put;
}

/**
 * Answers as the shell's helper delivers them: into a buffer the page kept
 * when it has one of the size (counted), else a new one, every pixel byte
 * set to the page's number.
 */
function deliveringHandle() {
  const counts = { reused: 0, fresh: 0 };
  return {
    counts,
    async renderPage(index: number, size: SizeRequest): Promise<RenderedPage> {
      expect(size).toEqual({ kind: "width", width: WIDTH });
      const bytes = 8 + WIDTH * HEIGHT * 4;
      const kept = takeAnswerBuffer(bytes);
      counts[kept ? "reused" : "fresh"] += 1;
      const buffer = kept ?? new ArrayBuffer(bytes);
      const view = new DataView(buffer);
      view.setUint32(0, WIDTH, true);
      view.setUint32(4, HEIGHT, true);
      new Uint8Array(buffer, 8).fill(index + 1);
      return readRenderAnswer(buffer);
    },
  };
}

const view = (): PagePictureView => ({
  drawBase: () => true,
  drawTile: () => undefined,
  hideTile: () => undefined,
  measureVisible: () => null,
  rank: () => 0,
  changed: () => undefined,
});

beforeEach(() => {
  vi.stubGlobal("ImageData", FakeImageData);
  window.__TAVORIN_HANDOFF__ = true;
  answerBuffers.clear();
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__TAVORIN_HANDOFF__;
  answerBuffers.clear();
});

describe("page pictures kept over buffers that go back to the deliveries", () => {
  it("never lets a delivery write over a kept picture while pages come and go", async () => {
    const handle = deliveringHandle();
    // Room for three pictures: each new page's picture closes the oldest.
    const bitmaps = new PageBitmapStore(3 * WIDTH * HEIGHT);
    const deps = {
      queue: new RenderQueue(4, (painted) => queueMicrotask(painted)),
      regions: new RegionStore(),
      bitmaps,
    };
    const shown = (index: number) => ({
      handle,
      pageIndex: index,
      rotationDeg: 0,
      width: WIDTH,
      height: HEIGHT,
      pageKey: `1:${index}:0`,
      ratio: 1,
    });
    // Scrolled down through twelve pages, each mounted then dropped, and back up over the last ones kept.
    for (const index of [...Array(12).keys(), 10, 9]) {
      const picture = new PagePicture(view(), deps);
      picture.update(shown(index));
      await flushPromises();
      picture.dispose();
      for (let kept = 0; kept < 12; kept += 1) {
        const found = bitmaps.takePageBitmap(`1:${kept}:0`, WIDTH);
        if (found) expect(pixelsOf(found).every((byte) => byte === kept + 1)).toBe(true);
      }
    }
    expect(handle.counts.reused).toBeGreaterThan(5);
    // Pages 9 and 10 were still kept: shown again from the store, not asked for.
    expect(handle.counts.fresh + handle.counts.reused).toBe(12);
    expect(bitmaps.takePageBitmap("1:11:0", WIDTH)).not.toBeNull();
  });

  it("gives a buffer back once, only for a picture kept as a delivered answer, and hands each out once", async () => {
    const handle = deliveringHandle();
    const answer = await handle.renderPage(0, { kind: "width", width: WIDTH });
    const tile = await keepPixels(await handle.renderPage(1, { kind: "width", width: WIDTH }));
    tile.close();
    expect(answerBuffers.size).toBe(0);
    const picture = await keepAnswerPixels(answer);
    expect(answerBuffers.size).toBe(0);
    picture.close();
    picture.close();
    expect(picture.closed).toBe(true);
    expect(answerBuffers.size).toBe(1);
    expect(takeAnswerBuffer(answer.rgba.buffer.byteLength + 4)).toBeNull();
    expect(takeAnswerBuffer(answer.rgba.buffer.byteLength)).toBe(answer.rgba.buffer);
    expect(takeAnswerBuffer(answer.rgba.buffer.byteLength)).toBeNull();
  });

  it("keeps nothing when answers do not come beside their requests", async () => {
    delete window.__TAVORIN_HANDOFF__;
    const picture = await keepAnswerPixels(await deliveringHandle().renderPage(0, { kind: "width", width: WIDTH }));
    picture.close();
    expect(answerBuffers.size).toBe(0);
  });
});

describe("AnswerBuffers", () => {
  it("keeps the newest buffers within its count and bytes, each once", () => {
    const pool = new AnswerBuffers(3, 100);
    const buffers = [10, 20, 30, 40].map((size) => new ArrayBuffer(size));
    for (const buffer of buffers) pool.giveBack(buffer);
    pool.giveBack(buffers[3]);
    expect(pool.size).toBe(3);
    expect(pool.take(10)).toBeNull();
    pool.giveBack(new ArrayBuffer(101));
    pool.giveBack(new ArrayBuffer(0));
    expect(pool.bytes).toBe(90);
    pool.giveBack(new ArrayBuffer(50));
    expect([pool.take(20), pool.take(30)].map((b) => b?.byteLength ?? null)).toEqual([null, null]);
    expect(pool.take(40)?.byteLength).toBe(40);
    expect(pool.take(50)?.byteLength).toBe(50);
    expect(pool.size).toBe(0);
  });
});
