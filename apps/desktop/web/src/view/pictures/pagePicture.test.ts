import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PdfEngineError } from "../../engine/errors";
import type { RenderedPage, SizeRequest } from "../../engine/render";
import type { Picture } from "../../shared/raster";
import { deferred, flushPromises, type Deferred } from "../../testing";
import { PagePicture, type PagePictureInput, type PagePictureView } from "./pagePicture";
import { SETTLE_MS, type Visible } from "./planning";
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
    pending: () => calls.filter((call) => !call.answer.settled),
  };
}

const page = (width: number, height: number): RenderedPage => ({
  width,
  height,
  rgba: new Uint8Array(width * height * 4),
});
const fakePicture = (p: RenderedPage): Promise<Picture> =>
  Promise.resolve({ width: p.width, height: p.height, closed: false, close() {}, drawInto() {} });

function setup(visible: Visible | null = { left: 0, top: 0, right: 1000, bottom: 800 }) {
  const handle = fakeHandle();
  const drawn: string[] = [];
  const states: Array<{ drawn: boolean; error: string | null }> = [];
  const view: PagePictureView & { visible: Visible | null } = {
    visible,
    drawBase: (p) => (drawn.push(`base ${p.width}`), true),
    drawTile: (p, region) => void drawn.push(`tile ${region.x},${region.y} ${p.width}x${p.height}`),
    hideTile: () => void drawn.push("hide tile"),
    measureVisible: () => view.visible,
    rank: () => 0,
    changed: (state) => void states.push(state),
  };
  const deps = {
    queue: new RenderQueue(4),
    regions: new RegionStore(),
    bitmaps: new PageBitmapStore(),
    makePicture: fakePicture,
  };
  const picture = new PagePicture(view, deps);
  const input = (changes: Partial<PagePictureInput> = {}): PagePictureInput => ({
    handle,
    pageIndex: 3,
    rotationDeg: 0,
    width: 800,
    height: 1131,
    pageKey: "1:3:0",
    ratio: 1,
    ...changes,
  });
  return { handle, drawn, states, view, deps, picture, input };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("a page shown at a moderate size", () => {
  it("is rendered whole once at its shown width and kept for the next mount, even one dropped as it arrived", async () => {
    const { handle, drawn, states, deps, picture, input } = setup();
    picture.update(input());
    await flushPromises();
    expect(handle.calls.map((c) => c.size)).toEqual([{ kind: "width", width: 800 }]);
    handle.calls[0].answer.resolve(page(800, 1131));
    await flushPromises();
    expect(drawn).toEqual(["hide tile", "base 800"]);
    expect(states.at(-1)).toEqual({ drawn: true, error: null });
    // Scrolled past: dropped before the frame that showed it was painted.
    picture.dispose();
    await flushPromises();

    const again = new PagePicture(setup().view, deps);
    const other = fakeHandle();
    again.update(input({ handle: other }));
    expect(other.calls).toEqual([]);
    expect(again.state.drawn).toBe(true);
  });

  it("shows the error's text form when the picture cannot be made, and drops answers for an old key", async () => {
    const { handle, states, picture, input } = setup();
    picture.update(input());
    await flushPromises();
    picture.update(input({ pageKey: "1:3:1" }));
    await flushPromises();
    handle.calls[0].answer.resolve(page(800, 1131));
    handle.calls[1].answer.reject(new PdfEngineError("pdfium", "страница повреждена"));
    await flushPromises();
    expect(states).toEqual([{ drawn: false, error: "PdfEngineError: страница повреждена" }]);
  });

  it("does not ask again for a page that could not be drawn, mounted again or zoomed, until the page changes", async () => {
    const { handle, deps, picture, input } = setup();
    picture.update(input());
    await flushPromises();
    handle.calls[0].answer.reject(new PdfEngineError("pdfium", "страница 4 рисуется дольше 10 с"));
    await flushPromises();
    picture.dispose();

    const again = new PagePicture(setup().view, deps);
    again.update(input());
    again.update(input({ width: 3000, height: 4242 }));
    vi.advanceTimersByTime(SETTLE_MS * 2);
    await flushPromises();
    expect(handle.calls).toHaveLength(1);
    expect(again.state).toEqual({ drawn: false, error: "PdfEngineError: страница 4 рисуется дольше 10 с" });
    // Edited, the page is asked for anew.
    again.update(input({ pageKey: "1:3:1" }));
    await flushPromises();
    expect(handle.calls).toHaveLength(2);
  });

  it("asks for nothing without a handle", () => {
    const { handle, picture, input } = setup();
    picture.update(input({ handle: null }));
    expect(handle.calls).toEqual([]);
  });
});

describe("a page shown large", () => {
  const large = { width: 4000, height: 5657 };

  it("gets a 1100 px base and a tile of the visible part with its margin", async () => {
    const { handle, drawn, picture, input } = setup();
    picture.update(input(large));
    await flushPromises();
    expect(handle.calls.map((c) => c.size)).toEqual([
      { kind: "width", width: 1100 },
      { kind: "region", fullWidth: 4000, x: 0, y: 0, width: 1350, height: 1080 },
    ]);
    handle.calls[1].answer.resolve(page(1350, 1080));
    await flushPromises();
    expect(drawn).toContain("tile 0,0 1350x1080");
  });

  it("zoomed in from a whole picture keeps that wider base and asks only for the tile; back out, for nothing", async () => {
    const { handle, drawn, picture, input } = setup();
    picture.update(input({ width: 1800, height: 2546 }));
    await flushPromises();
    handle.calls[0].answer.resolve(page(1800, 2546));
    await flushPromises();
    picture.update(input(large));
    await flushPromises();
    expect(handle.calls.slice(1).map((c) => c.size.kind)).toEqual(["region"]);
    handle.calls[1].answer.resolve(page(1350, 1080));
    await flushPromises();
    expect(drawn.filter((d) => d.startsWith("base"))).toEqual(["base 1800"]);

    picture.update(input({ width: 1800, height: 2546 }));
    await flushPromises();
    expect(handle.calls).toHaveLength(2);
    picture.update(input());
    await flushPromises();
    expect(handle.calls.slice(2).map((c) => c.size)).toEqual([{ kind: "width", width: 800 }]);
  });

  it("mounted again zoomed in, draws the wider whole picture it left in the store and asks only for the tile", async () => {
    const first = setup();
    first.picture.update(first.input({ width: 1800, height: 2546 }));
    await flushPromises();
    first.handle.calls[0].answer.resolve(page(1800, 2546));
    await flushPromises();
    first.picture.dispose();

    const { handle, drawn, states, picture, input } = setup();
    const again = new PagePicture(
      { ...first.view, drawBase: (p) => (drawn.push(`base ${p.width}`), true), changed: (s) => void states.push(s) },
      first.deps,
    );
    again.update({ ...input(large), handle });
    await flushPromises();
    expect(drawn).toContain("base 1800");
    expect(states.at(-1)).toEqual({ drawn: true, error: null });
    expect(handle.calls.map((c) => c.size.kind)).toEqual(["region"]);
    picture.dispose();
  });

  it("plans the tile for where the view has moved to by the end of the change, not for where it was", async () => {
    const { handle, view, picture, input } = setup({ left: 0, top: 0, right: 0, bottom: 0 });
    picture.update(input(large));
    // The view scrolls to keep the zoomed page in place after the page took its new size.
    view.visible = { left: 0, top: 2000, right: 1000, bottom: 2800 };
    await flushPromises();
    expect(handle.calls.filter((c) => c.size.kind === "region").map((c) => c.size)).toEqual([
      { kind: "region", fullWidth: 4000, x: 0, y: 1720, width: 1350, height: 1360 },
    ]);
  });

  it("plans a scroll after a quiet spell at once, then again only after 90 ms of quiet; a scroll back is served from the cache", async () => {
    const { handle, drawn, view, picture, input } = setup();
    const regions = () => handle.pending().filter((c) => c.size.kind === "region");
    picture.update(input(large));
    await flushPromises();
    handle.calls[1].answer.resolve(page(1350, 1080));
    await flushPromises();
    vi.advanceTimersByTime(SETTLE_MS); // the first plan settles

    view.visible = { left: 2000, top: 3000, right: 3000, bottom: 3800 };
    picture.scrolled();
    await flushPromises();
    expect(regions().map((c) => c.size)).toMatchObject([{ kind: "region", x: 1650, y: 2720 }]);
    view.visible = { left: 4000, top: 5000, right: 5000, bottom: 5600 };
    picture.scrolled();
    regions()[0].answer.resolve(page(1700, 1360));
    await flushPromises();
    vi.advanceTimersByTime(SETTLE_MS - 1);
    expect(regions()).toEqual([]);
    vi.advanceTimersByTime(1);
    await flushPromises();
    expect(regions().map((c) => c.size)).toMatchObject([{ kind: "region", x: 3650, y: 4790 }]);
    regions()[0].answer.resolve(page(350, 867));
    await flushPromises();

    view.visible = { left: 0, top: 0, right: 1000, bottom: 800 };
    picture.scrolled();
    vi.advanceTimersByTime(SETTLE_MS);
    await flushPromises();
    expect(regions()).toEqual([]);
    expect(drawn.filter((d) => d === "tile 0,0 1350x1080")).toHaveLength(2);
  });

  it("keeps a tile's answer as its pixels came, making no bitmap of it when it arrives", async () => {
    const { handle, deps, picture, input } = setup();
    const made: number[] = [];
    const again = new PagePicture(setup().view, {
      ...deps,
      makePicture: (p) => (made.push(p.width), fakePicture(p)),
    });
    again.update(input({ ...large, handle }));
    await flushPromises();
    const tile = handle.pending().find((c) => c.size.kind === "region")!;
    tile.answer.resolve(page(1350, 1080));
    await flushPromises();
    expect(made).toEqual([]);
    const kept = deps.regions.takeRegion("1:3:0", { sheetWidth: 4000, x: 0, y: 0, width: 1350, height: 1080 });
    expect(kept?.bitmap).toMatchObject({ width: 1350, height: 1080, closed: false });
    picture.dispose();
  });

  it("does not ask again for a tile that failed until the plan changes", async () => {
    const { handle, view, picture, input } = setup();
    picture.update(input(large));
    await flushPromises();
    handle.calls[1].answer.reject(new PdfEngineError("pdfium", "не отрисовалось"));
    await flushPromises();
    vi.advanceTimersByTime(SETTLE_MS * 5);
    picture.scrolled(); // a scroll within the failed plan
    vi.advanceTimersByTime(SETTLE_MS);
    await flushPromises();
    expect(handle.calls.filter((c) => c.size.kind === "region")).toHaveLength(1);
    view.visible = { left: 3000, top: 4000, right: 4000, bottom: 4800 };
    picture.scrolled();
    vi.advanceTimersByTime(SETTLE_MS);
    await flushPromises();
    expect(handle.calls.filter((c) => c.size.kind === "region")).toHaveLength(2);
  });

  it("hides the old tile and fetches base and tile anew when the page's revision is raised", async () => {
    const { handle, drawn, picture, input } = setup();
    picture.update(input(large));
    await flushPromises();
    handle.calls[0].answer.resolve(page(1100, 1556));
    handle.calls[1].answer.resolve(page(1350, 1080));
    await flushPromises();
    drawn.length = 0;
    picture.update(input({ ...large, pageKey: "1:3:1" }));
    expect(drawn[0]).toBe("hide tile");
    vi.advanceTimersByTime(SETTLE_MS);
    await flushPromises();
    expect(handle.pending().map((c) => c.size.kind)).toEqual(["width", "region"]);
  });

  it("withdraws queued requests when the page unmounts", async () => {
    const queue = new RenderQueue(1);
    const { handle, view, deps, input } = setup();
    const busy = fakeHandle();
    void queue.schedule({ rank: () => 0, run: () => busy.renderPage(0, { kind: "width", width: 1 }) });
    await flushPromises();
    const picture = new PagePicture(view, { ...deps, queue });
    picture.update(input(large));
    picture.dispose();
    busy.calls[0].answer.resolve(page(1, 1));
    await flushPromises();
    expect(handle.calls).toEqual([]);
    expect(queue.waiting).toBe(0);
  });
});
