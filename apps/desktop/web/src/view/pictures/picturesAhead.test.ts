import { describe, expect, it } from "vitest";
import type { RenderedPage, SizeRequest } from "../../engine/render";
import type { Picture } from "../../shared/raster";
import { deferred, flushPromises, type Deferred } from "../../testing";
import { PagePicture, type PagePictureView, type PictureState } from "./pagePicture";
import { PicturesAhead } from "./picturesAhead";
import { RenderQueue } from "./renderQueue";
import { PageBitmapStore, RegionStore } from "./stores";

type Call = { index: number; size: SizeRequest; answer: Deferred<RenderedPage> };

function fakeHandle() {
  const calls: Call[] = [];
  return {
    calls,
    renderPage(index: number, size: SizeRequest) {
      const answer = deferred<RenderedPage>();
      calls.push({ index, size, answer });
      return answer.promise;
    },
  };
}

const page = (width: number, height: number): RenderedPage => ({
  width,
  height,
  rgba: new Uint8Array(width * height * 4),
});
const fakePicture = (p: RenderedPage): Promise<Picture> =>
  Promise.resolve({ width: p.width, height: p.height, closed: false, close() {}, drawInto() {} });

function setup(limit = 2) {
  const handle = fakeHandle();
  const queue = new RenderQueue(limit, (done) => void Promise.resolve().then(done));
  const bitmaps = new PageBitmapStore();
  const ahead = new PicturesAhead({ queue, bitmaps, makePicture: fakePicture });
  const deps = { queue, bitmaps, ahead, regions: new RegionStore(), makePicture: fakePicture };
  // A page of the view: what it drew and the states it told.
  const mount = (width: number, pageIndex = 310) => {
    const drawn: number[] = [];
    const states: PictureState[] = [];
    const view: PagePictureView = {
      drawBase: (p) => (drawn.push(p.width), true),
      drawTile: () => undefined,
      hideTile: () => undefined,
      measureVisible: () => ({ left: 0, top: 0, right: width, bottom: 600 }),
      rank: () => 0,
      changed: (state) => void states.push(state),
    };
    const picture = new PagePicture(view, deps);
    picture.update({
      handle,
      pageIndex,
      rotationDeg: 0,
      width,
      height: width * 1.4,
      pageKey: `1:${pageIndex}:0`,
      ratio: 1,
    });
    return { picture, drawn, states };
  };
  return { handle, queue, bitmaps, ahead, mount };
}

describe("a picture asked for before its page is mounted", () => {
  it("leaves at once, and the page mounted at that width takes it: one request, drawn when it comes", async () => {
    const { handle, ahead, mount } = setup();
    ahead.ask(handle, 310, "1:310:0", 760);
    // Sent within the call, before the code that asked has finished.
    expect(handle.calls.map((c) => [c.index, c.size])).toEqual([[310, { kind: "width", width: 760 }]]);
    const shown = mount(760);
    await flushPromises();
    expect(handle.calls).toHaveLength(1);
    expect(shown.states).toEqual([]);
    handle.calls[0].answer.resolve(page(760, 1064));
    await flushPromises();
    expect(shown.drawn).toEqual([760]);
    expect(shown.states.at(-1)).toEqual({ drawn: true, error: null });
    expect(ahead.size).toBe(0);
  });

  it("is not taken by a page shown at another width, which asks for its own; the one no page took is kept", async () => {
    const { handle, ahead, bitmaps, mount } = setup();
    ahead.ask(handle, 310, "1:310:0", 760);
    const shown = mount(800);
    await flushPromises();
    expect(handle.calls.map((c) => c.size)).toEqual([
      { kind: "width", width: 760 },
      { kind: "width", width: 800 },
    ]);
    handle.calls[1].answer.resolve(page(800, 1120));
    handle.calls[0].answer.resolve(page(760, 1064));
    await flushPromises();
    // The page shows the picture of its own width, never the other.
    expect(shown.drawn).toEqual([800]);
    // A page mounted later at the first width finds its picture without asking.
    expect(bitmaps.takePageBitmap("1:310:0", 760)?.width).toBe(760);
    const later = mount(760);
    expect(later.drawn).toEqual([760]);
    expect(handle.calls).toHaveLength(2);
  });

  it("still waiting in the queue, is dropped when the reader names another page before it is mounted", async () => {
    const { handle, ahead, mount } = setup(1);
    // The queue's one place is taken by a page already shown.
    const before = mount(760, 0);
    await flushPromises();
    ahead.ask(handle, 200, "1:200:0", 760);
    ahead.ask(handle, 310, "1:310:0", 760);
    handle.calls[0].answer.resolve(page(760, 1064));
    await flushPromises();
    expect(before.drawn).toEqual([760]);
    expect(handle.calls.map((c) => c.index)).toEqual([0, 310]);
    // The page asked for twice is asked for once.
    ahead.ask(handle, 310, "1:310:0", 760);
    const shown = mount(760);
    await flushPromises();
    expect(handle.calls.map((c) => c.index)).toEqual([0, 310]);
    handle.calls[1].answer.resolve(page(760, 1064));
    await flushPromises();
    expect(shown.drawn).toEqual([760]);
  });

  it("taken by a page dropped before it was sent, is never sent", async () => {
    const { handle, ahead, mount } = setup(1);
    mount(760, 0);
    await flushPromises();
    ahead.ask(handle, 310, "1:310:0", 760);
    const shown = mount(760);
    shown.picture.dispose();
    handle.calls[0].answer.resolve(page(760, 1064));
    await flushPromises();
    expect(handle.calls.map((c) => c.index)).toEqual([0]);
    expect(shown.drawn).toEqual([]);
  });
});
