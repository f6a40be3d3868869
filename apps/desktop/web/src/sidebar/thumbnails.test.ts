import { afterEach, describe, expect, it, vi } from "vitest";
import type { RenderedPage, SizeRequest } from "../engine/render";
import type { Picture } from "../shared/raster";
import { deferred, flushPromises, type Deferred } from "../testing";
import { RenderQueue } from "../view/pictures/renderQueue";
import { thumbKey, ThumbnailRenderer, type ThumbnailRequest } from "./thumbnails";

type Call = { index: number; size: SizeRequest; answer: Deferred<RenderedPage> };

function setup(capacity = 240, now = () => 0) {
  const calls: Call[] = [];
  const handle = {
    sourceId: 3,
    renderPage(index: number, size: SizeRequest) {
      const answer = deferred<RenderedPage>();
      calls.push({ index, size, answer });
      return answer.promise;
    },
  };
  const closed: string[] = [];
  const makePicture = (page: RenderedPage): Promise<Picture> =>
    Promise.resolve({
      width: page.width,
      height: page.height,
      closed: false,
      close() {
        closed.push(`${page.width}`);
      },
      drawInto() {},
    });
  const renderer = new ThumbnailRenderer({ capacity, queue: new RenderQueue(2), makePicture, now });
  renderer.addDocument(handle);
  const seen: string[] = [];
  renderer.subscribe((key) => seen.push(key));
  // Each page answers a picture as wide as its index, so closings name the page.
  const answerAll = async () => {
    await flushPromises();
    for (let i = 0; i < 50 && calls.some((c) => !c.answer.settled); i += 1) {
      for (const call of calls.filter((c) => !c.answer.settled))
        call.answer.resolve({ width: call.index, height: 1, rgba: new Uint8Array(4 * call.index) });
      await flushPromises();
    }
  };
  return { calls, renderer, seen, closed, answerAll };
}

const req = (pageIndex: number, priority = 0, width = 120): ThumbnailRequest => ({
  key: thumbKey(3, pageIndex, width),
  source: 3,
  pageIndex,
  width,
  priority,
});

afterEach(() => vi.useRealTimers());

describe("thumbKey", () => {
  it("joins source, page and width, and the edit counter once the page was edited", () => {
    expect(thumbKey(3, 0, 180)).toBe("3:0:180");
    expect(thumbKey(3, 0, 180, 2)).toBe("3:0:180:r2");
  });
});

describe("ThumbnailRenderer", () => {
  it("renders nearest first, once per key, and nothing for a cached key", async () => {
    const { calls, renderer, seen, answerAll } = setup();
    renderer.request([req(5, 2), req(1, 0), req(1, 0), req(9, 1)]);
    await answerAll();
    expect(calls.map((c) => c.index)).toEqual([1, 9, 5]);
    expect(calls[0].size).toEqual({ kind: "width", width: 120 });
    expect(seen).toEqual(["3:1:120", "3:9:120", "3:5:120"]);
    renderer.request([req(1, 0)]);
    await answerAll();
    expect(calls).toHaveLength(3);
    expect(renderer.get("3:1:120")).not.toBeNull();
  });

  it("keeps the next page sent while one renders, and sends another as each is answered, with no timer between", async () => {
    vi.useFakeTimers();
    const { calls, renderer, seen } = setup();
    renderer.request([req(1, 0), req(2, 1), req(3, 2), req(4, 3)]);
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 2]);
    // An answer arrives from the backend: the next page goes out at once.
    await vi.advanceTimersByTimeAsync(0);
    calls[0].answer.resolve({ width: 1, height: 1, rgba: new Uint8Array(4) });
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 2, 3]);
    expect(seen).toEqual(["3:1:120"]);
  });

  it("never sends a key on its way again when the list is asked anew, nor a failed one", async () => {
    const { calls, renderer, seen, answerAll } = setup();
    renderer.request([req(1), req(2), req(3)]);
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 2]);
    // The same list again (the column and the view both starting): 1 and 2 are on their way.
    renderer.request([req(1), req(2), req(3)]);
    renderer.request([req(1), req(2), req(3)]);
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 2]);
    calls[1].answer.reject(new Error("broken"));
    await flushPromises();
    renderer.request([req(1), req(2), req(3)]);
    await answerAll();
    expect(calls.map((c) => c.index)).toEqual([1, 2, 3]);
    expect(seen.sort()).toEqual(["3:1:120", "3:3:120"]);
  });

  it("drops the old pending requests for a new list but finishes the renders in flight", async () => {
    const { calls, renderer, seen, answerAll } = setup();
    renderer.request([req(1), req(2), req(3)]);
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 2]);
    renderer.request([req(7)]);
    await answerAll();
    expect(calls.map((c) => c.index)).toEqual([1, 2, 7]);
    expect(seen).toEqual(["3:1:120", "3:2:120", "3:7:120"]);
  });

  it("evicts the least recently read picture, not the oldest stored, and never one shown now", async () => {
    const { renderer, closed, answerAll } = setup(3);
    renderer.request([req(1), req(2), req(3)]);
    await answerAll();
    renderer.get("3:1:120"); // read: now the most recent
    renderer.request([req(4)]);
    await answerAll();
    expect(closed).toEqual(["2"]);
    expect(renderer.get("3:1:120")).not.toBeNull();

    // Five pictures on screen in a cache of three: none of them goes.
    renderer.request([req(10), req(11), req(12), req(13), req(14)]);
    await answerAll();
    expect(closed).toEqual(["2", "3", "4", "1"]);
    expect(renderer.size).toBe(5);
  });

  it("drops a failed render and goes on; drops requests of unknown documents", async () => {
    const { calls, renderer, seen } = setup();
    renderer.request([req(1), { ...req(2), source: 99, key: "99:2:120" }, req(3)]);
    await flushPromises();
    calls[0].answer.reject(new Error("broken"));
    await flushPromises();
    calls[1].answer.resolve({ width: 3, height: 1, rgba: new Uint8Array(12) });
    await flushPromises();
    expect(calls.map((c) => c.index)).toEqual([1, 3]);
    expect(seen).toEqual(["3:3:120"]);
  });

  it("yields to the event loop after 8 ms of work that never reached it", async () => {
    vi.useFakeTimers();
    let clock = 0;
    const { calls, renderer } = setup(240, () => clock);
    renderer.request([req(1), req(2), req(3)]);
    await flushPromises();
    clock = 9;
    calls[0].answer.resolve({ width: 1, height: 1, rgba: new Uint8Array(4) });
    await flushPromises();
    expect(calls).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(3);
  });

  it("clear empties the pending set and releases every picture; a render finishing later is not kept", async () => {
    const { calls, renderer, closed, answerAll } = setup();
    renderer.request([req(1), req(2)]);
    await answerAll();
    renderer.request([req(3), req(4), req(5)]);
    await flushPromises();
    renderer.clear();
    calls[2].answer.resolve({ width: 3, height: 1, rgba: new Uint8Array(12) });
    calls[3].answer.resolve({ width: 4, height: 1, rgba: new Uint8Array(16) });
    await flushPromises();
    expect(closed.sort()).toEqual(["1", "2", "3", "4"]);
    expect(renderer.size).toBe(0);
    expect(calls).toHaveLength(4);
  });
});
