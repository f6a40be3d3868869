import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeEngine, flushPromises, renderAnswer, resetEngineCaches } from "../testing";
import { PageScroll, type PageScrollProps } from "./PageScroll";

// jsdom draws nothing: a canvas has no 2D context here, as the page allows for.
beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  resetEngineCaches();
});

describe("PageScroll", () => {
  // A view 1000 x 800 px; 20 A4 pages at 1 px per point stand 866 px apart from y = 24.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(800);
  });

  // The pages go and every picture asked for is answered after the test: the
  // page-wide queue is free for the next one.
  const engines: ReturnType<typeof createFakeEngine>[] = [];
  afterEach(async () => {
    cleanup();
    for (const fake of engines.splice(0)) {
      for (const call of fake.invoke.pending("render_page")) call.resolve(renderAnswer(595, 842));
    }
    await flushPromises();
  });

  function setup(overrides: Partial<PageScrollProps> = {}) {
    const fake = createFakeEngine();
    engines.push(fake);
    fake.invoke.answer("page_text", []).answer("page_links", []);
    const handle = fake.openHandle(1, 20);
    const memo = { current: null as number | null, told: [] as number[] };
    const props: PageScrollProps = {
      plan: Array.from({ length: 20 }, (_, pageIndex) => ({ source: 1, pageIndex, rotationDeg: 0 })),
      documents: new Map([[1, handle.info]]),
      handles: new Map([[1, handle]]),
      zoom: 1,
      pageLayout: "continuous",
      current: 0,
      scrollMemo: null,
      onScrollMemo: (offset) => {
        memo.current = offset;
        memo.told.push(offset);
      },
      readable: true,
      onCurrentChange: vi.fn(),
      onZoomStep: vi.fn(),
      ...overrides,
    };
    const view = render(<PageScroll {...props} />);
    const scroller = view.container.querySelector<HTMLElement>(".page-scroll")!;
    const mounted = () =>
      [...view.container.querySelectorAll<HTMLElement>(".page-cell")].map((cell) => Number(cell.dataset.page));
    const scrollTo = (top: number) => {
      scroller.scrollTop = top;
      fireEvent.scroll(scroller);
    };
    return { fake, props, memo, view, scroller, mounted, scrollTo };
  }

  it("at fit width asks for each page once, at the width of the measured view, never at the width of an unmeasured one", async () => {
    const { fake } = setup({ zoom: "fit-width" });
    await flushPromises();
    const widths = fake.invoke.callsOf("render_page").map((c) => [c.args.index, c.args.width]);
    expect(widths).toEqual([
      [0, 952],
      [1, 952],
    ]);
    // Answered, so the page-wide queue is free for the next test.
    for (const call of fake.invoke.callsOf("render_page")) call.resolve(renderAnswer(952, 1347));
    await flushPromises();
  });

  it("mounts only the pages near the view and renders the visible ones first", async () => {
    const { fake, mounted, scrollTo } = setup();
    expect(mounted()).toEqual([1, 2]);
    await flushPromises();
    expect(fake.invoke.callsOf("render_page").map((c) => c.args)).toEqual([
      { docId: 1, index: 0, width: 595 },
      { docId: 1, index: 1, width: 595 },
    ]);
    scrollTo(866 * 10);
    expect(mounted()).toEqual([10, 11, 12]);
    // The pages that left were answered late: nothing is kept of them, nothing breaks.
    fake.invoke.callsOf("render_page")[0].resolve(renderAnswer(595, 842));
    await flushPromises();
  });

  it("reports the current page from scrolling and keeps the last offset once scrolling pauses, the top included", async () => {
    const { props, memo, scrollTo } = setup();
    scrollTo(678);
    expect(props.onCurrentChange).toHaveBeenLastCalledWith(1);
    scrollTo(700);
    expect(memo.told).toEqual([]);
    await waitFor(() => expect(memo.told).toEqual([700]));
    scrollTo(0);
    expect(props.onCurrentChange).toHaveBeenLastCalledWith(0);
    await waitFor(() => expect(memo.told).toEqual([700, 0]));
  });

  it("reads no place from a scroll event while the view is hidden with its tab", async () => {
    const { props, memo, scroller, scrollTo, mounted } = setup({ current: 5 });
    scrollTo(866 * 5);
    await waitFor(() => expect(memo.told).toEqual([866 * 5]));
    vi.mocked(props.onCurrentChange!).mockClear();
    scroller.checkVisibility = () => false;
    scrollTo(0);
    await flushPromises();
    expect(props.onCurrentChange).not.toHaveBeenCalled();
    expect(mounted()).toContain(6);
    expect(memo.told).toEqual([866 * 5]);
  });

  it("tells the offset scrolled to at once when the view goes", () => {
    const { memo, scrollTo, view } = setup();
    scrollTo(3000);
    expect(memo.current).toBeNull();
    view.unmount();
    expect(memo.current).toBe(3000);
  });

  it("comes back to the remembered offset when it still shows the current page, and to the current page otherwise", () => {
    const first = setup();
    first.scrollTo(3000);
    expect(first.props.onCurrentChange).toHaveBeenLastCalledWith(3);
    first.view.unmount();
    const again = setup({ scrollMemo: first.memo.current, current: 3 });
    expect(again.scroller.scrollTop).toBe(3000);
    again.view.unmount();
    // A page named while the view was away (the page grid opened it) wins over the offset.
    const named = setup({ scrollMemo: first.memo.current, current: 5 });
    expect(named.scroller.scrollTop).toBe(866 * 5);
    named.view.unmount();
    const fresh = setup({ current: 5 });
    expect(fresh.scroller.scrollTop).toBe(866 * 5);
    expect(fresh.props.onCurrentChange).not.toHaveBeenCalled();
  });

  it("after a change of zoom keeps the page the reader scrolled to before that scroll's event came", () => {
    vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(866 * 40);
    const { props, view, scroller } = setup({ current: 2 });
    scroller.scrollTop = 866 * 10 + 100;
    view.rerender(<PageScroll {...props} zoom={2} />);
    expect(props.onCurrentChange).toHaveBeenLastCalledWith(10);
    const atPage10 = scroller.scrollTop;
    // Without a scroll unread, the owner's current page is the one kept.
    view.rerender(<PageScroll {...props} current={10} zoom={1} />);
    expect(scroller.scrollTop).toBe(866 * 10);
    view.rerender(<PageScroll {...props} current={10} zoom={2} />);
    expect(scroller.scrollTop).toBe(atPage10);
    expect(props.onCurrentChange).toHaveBeenCalledTimes(1);
  });

  it("shows a picked hit without reporting another page, and leaves the view alone for a list found again", async () => {
    const hit = { page: 6, x: 100, y: 100, width: 50, height: 10, context: "" };
    const { props, view, scroller, memo } = setup();
    // Whether the hit's page was there, marked, when the view scrolled to it.
    const own = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop")!;
    const marked = () => view.container.querySelector('.page-cell[data-page="7"] .search-mark.active') !== null;
    let markedWhenScrolled: boolean | null = null;
    Object.defineProperty(scroller, "scrollTop", {
      configurable: true,
      get: () => own.get!.call(scroller),
      set: (top: number) => {
        markedWhenScrolled ??= marked();
        own.set!.call(scroller, top);
      },
    });
    act(() =>
      view.rerender(
        <PageScroll {...props} current={6} hits={[hit]} activeHit={0} goTo={{ page: 6, seq: 1, hit: 0 }} />,
      ),
    );
    // The hit's top edge (842 - 110 points down page 6) a third of the view down.
    expect(scroller.scrollTop).toBe(24 + 866 * 6 + 732 - 800 / 3);
    // The hit's page is mounted and marked in the render that scrolls to it, not
    // in one more render after the scroll, nor a frame later with the scroll event.
    expect(markedWhenScrolled).toBe(true);
    expect(marked()).toBe(true);
    fireEvent.scroll(scroller);
    expect(props.onCurrentChange).not.toHaveBeenCalled();
    await waitFor(() => expect(memo.current).toBe(scroller.scrollTop));
    const kept = scroller.scrollTop;
    act(() =>
      view.rerender(
        <PageScroll {...props} current={6} hits={[{ ...hit }]} activeHit={0} goTo={{ page: 6, seq: 1, hit: 0 }} />,
      ),
    );
    expect(scroller.scrollTop).toBe(kept);
    // The reader scrolls away and steps to the same hit again: a new request shows it again.
    scroller.scrollTop = 866 * 2;
    fireEvent.scroll(scroller);
    act(() =>
      view.rerender(
        <PageScroll {...props} current={2} hits={[hit]} activeHit={0} goTo={{ page: 6, seq: 2, hit: 0 }} />,
      ),
    );
    expect(scroller.scrollTop).toBe(kept);
  });

  it("turns a Ctrl-wheel into zoom steps and leaves a plain wheel alone", () => {
    const { props, scroller } = setup();
    const wheel = (deltaY: number, ctrlKey: boolean) => {
      const event = new WheelEvent("wheel", { deltaY, ctrlKey, bubbles: true, cancelable: true });
      scroller.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(wheel(30, true)).toBe(true);
    expect(props.onZoomStep).not.toHaveBeenCalled();
    wheel(15, true);
    expect(props.onZoomStep).toHaveBeenCalledWith(-1);
    expect(wheel(-39, true)).toBe(true);
    expect(props.onZoomStep).toHaveBeenCalledTimes(1);
    expect(wheel(100, false)).toBe(false);
  });

  it("asks for the picture of a page gone to as it is asked for, at the width the page then shows, and draws that answer", async () => {
    let tell: (position: number) => void = () => undefined;
    const { fake, props, view, mounted } = setup({ watchGoTo: (told) => ((tell = told), () => undefined) });
    await flushPromises();
    for (const call of fake.invoke.callsOf("render_page")) call.resolve(renderAnswer(595, 842));
    await flushPromises();
    // Asked for: the picture leaves before the view renders again.
    tell(17);
    expect(
      fake.invoke
        .callsOf("render_page")
        .slice(2)
        .map((c) => c.args),
    ).toEqual([{ docId: 1, index: 17, width: 595 }]);
    act(() => view.rerender(<PageScroll {...props} current={17} goTo={{ page: 17, seq: 1 }} />));
    expect(mounted()).toContain(18);
    await flushPromises();
    // The mounted page asked for nothing more of itself; the one above it asks for its own.
    const asked = fake.invoke.callsOf("render_page").slice(2);
    expect(asked.filter((c) => c.args.index === 17)).toHaveLength(1);
    const paper = () => view.container.querySelector('.page-cell[data-page="18"] .page-paper')!;
    expect(paper().classList.contains("busy")).toBe(true);
    await act(async () => {
      asked[0].resolve(renderAnswer(595, 842));
      await flushPromises();
    });
    expect(paper().classList.contains("busy")).toBe(false);
    for (const call of asked.slice(1)) call.resolve(renderAnswer(595, 842));
    await flushPromises();
  });

  it("goes to a page asked for, once for each request, with that page mounted in the render that scrolls there", () => {
    const { props, view, scroller, mounted } = setup();
    // The pages mounted when the view scrolled to the named page.
    const own = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop")!;
    let mountedWhenScrolled: number[] | null = null;
    Object.defineProperty(scroller, "scrollTop", {
      configurable: true,
      get: () => own.get!.call(scroller),
      set: (top: number) => {
        mountedWhenScrolled ??= mounted();
        own.set!.call(scroller, top);
      },
    });
    act(() => view.rerender(<PageScroll {...props} current={7} goTo={{ page: 7, seq: 1 }} />));
    expect(scroller.scrollTop).toBe(866 * 7);
    expect(mountedWhenScrolled).toContain(8);
    expect(mounted()).toEqual(mountedWhenScrolled);
    // The reader scrolls on: the page reached is reported, and the request carried out is not carried out again.
    scroller.scrollTop = 866 * 3;
    fireEvent.scroll(scroller);
    expect(props.onCurrentChange).toHaveBeenLastCalledWith(3);
    act(() => view.rerender(<PageScroll {...props} current={3} goTo={{ page: 7, seq: 1 }} />));
    expect(scroller.scrollTop).toBe(866 * 3);
    // The same page asked for again is a new request: the view goes back there.
    act(() => view.rerender(<PageScroll {...props} current={7} goTo={{ page: 7, seq: 2 }} />));
    expect(scroller.scrollTop).toBe(866 * 7);
    // A current page that comes without a request (the owner took the view's report) moves nothing.
    act(() => view.rerender(<PageScroll {...props} current={12} goTo={{ page: 7, seq: 2 }} />));
    expect(scroller.scrollTop).toBe(866 * 7);
  });
});
