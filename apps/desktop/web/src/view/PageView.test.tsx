import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFakeEngine, flushPromises, renderAnswer, resetEngineCaches } from "../testing";
import { PageScroll, type PageScrollProps } from "./PageScroll";
import { layerTransform, RUNS_PER_FRAME, TextLayer } from "./TextLayer";
import { pointsToBox, turnedSize } from "../shared/geometry";
import { joinRuns, RUN_FONT_PX } from "./textRuns";

// jsdom draws nothing: a canvas has no 2D context here, as the page allows for.
beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  resetEngineCaches();
});

describe("the text layer", () => {
  const runs = [
    { x: 10, y: 700, width: 30, height: 10, text: "Hello" },
    { x: 45, y: 700, width: 30, height: 10, text: "world" },
    { x: 10, y: 680, width: 30, height: 10, text: "Next" },
  ];

  it("keeps words and lines between its runs", () => {
    const { container } = render(
      <TextLayer
        runs={runs}
        links={[]}
        unrotated={{ width: 600, height: 800 }}
        theta={0}
        paper={{ width: 300, height: 400 }}
        documentId={1}
      />,
    );
    const layer = container.querySelector(".text-layer")!;
    expect(layer.innerHTML.replace(/ style="[^"]*"/g, "")).toBe(
      '<span data-run="0">Hello</span> <span data-run="1">world</span><br><span data-run="2">Next</span>',
    );
    // A run 10 points high: the one font size scaled to 10 points, and the
    // layer scaled to the page shown at half its size.
    const style = layer.querySelector<HTMLElement>("span")!.style;
    expect([style.fontSize, style.transform]).toEqual([
      `${RUN_FONT_PX}px`,
      `scale(${10 / RUN_FONT_PX}, ${10 / RUN_FONT_PX})`,
    ]);
    expect((layer as HTMLElement).style.transform).toBe("scale(0.5, 0.5)");
  });

  it("follows a zoom with the layer's transform alone, leaving every run as it was laid out", () => {
    const props = { runs, links: [], unrotated: { width: 600, height: 800 }, theta: 0, documentId: 1 };
    const { container, rerender } = render(<TextLayer {...props} paper={{ width: 300, height: 400 }} />);
    const spans = () => [...container.querySelectorAll<HTMLElement>("span[data-run]")];
    const before = spans();
    const styles = before.map((span) => span.getAttribute("style"));
    rerender(<TextLayer {...props} paper={{ width: 2400, height: 3200 }} />);
    expect(container.querySelector<HTMLElement>(".text-layer")!.style.transform).toBe("scale(4, 4)");
    expect(spans()).toEqual(before);
    expect(spans().map((span) => span.getAttribute("style"))).toEqual(styles);
  });

  it("lays out a page of many runs a piece a frame, ending as one laid out at once", async () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "setTimeout", "clearTimeout"] });
    const many = Array.from({ length: 2 * RUNS_PER_FRAME + 10 }, (_, i) => ({
      x: 10 + (i % 20) * 25,
      y: 780 - Math.floor(i / 20) * 12,
      width: 20,
      height: 10,
      text: `w${i}`,
    }));
    const { container } = render(
      <TextLayer
        runs={many}
        links={[{ x: 0, y: 0, width: 10, height: 10, target: { kind: "page", page: 2 } }]}
        unrotated={{ width: 600, height: 800 }}
        theta={0}
        paper={{ width: 300, height: 400 }}
        documentId={1}
      />,
    );
    const layer = container.querySelector<HTMLElement>(".text-layer")!;
    const spans = () => layer.querySelectorAll("span[data-run]").length;
    // The links at once, the runs a piece at a time, kept hidden (the "laying"
    // class) until the last piece is there.
    const laying = () => layer.classList.contains("laying");
    expect([spans(), layer.querySelectorAll(".pdf-link").length, laying()]).toEqual([RUNS_PER_FRAME, 1, true]);
    await act(async () => void vi.advanceTimersByTime(20));
    expect([spans(), laying()]).toEqual([2 * RUNS_PER_FRAME, true]);
    await act(async () => void vi.advanceTimersByTime(20));
    expect([spans(), laying()]).toEqual([many.length, false]);
    vi.useRealTimers();
    // The same text, words and lines as the layer laid out whole (a line break is a <br>).
    const whole = joinRuns(many);
    expect(layer.textContent).toBe(whole.replaceAll("\n", ""));
    expect(layer.querySelectorAll("br").length).toBe(whole.split("\n").length - 1);
  });

  it.each([0, 90, 180, 270])("places a run turned %i° where the page shows it, at every zoom", (theta) => {
    const unrotated = { width: 600, height: 800 };
    const run = { x: 100, y: 650, width: 120, height: 12 };
    for (const scale of [0.5, 1, 4]) {
      const paper = turnedSize({ width: 600 * scale, height: 800 * scale }, theta);
      const matrix = parseTransform(layerTransform(unrotated, theta, paper));
      // The run's corners in the layer (points, top-left origin) mapped to the page box.
      const top = unrotated.height - run.y - run.height;
      const corners = [
        [run.x, top],
        [run.x + run.width, top + run.height],
      ].map(([x, y]) => matrix(x, y));
      const got = {
        left: Math.min(corners[0][0], corners[1][0]),
        top: Math.min(corners[0][1], corners[1][1]),
        width: Math.abs(corners[1][0] - corners[0][0]),
        height: Math.abs(corners[1][1] - corners[0][1]),
      };
      // Where the search marks and the page's picture put the same rectangle.
      const want = pointsToBox(run, theta, unrotated, scale);
      for (const key of ["left", "top", "width", "height"] as const) expect(got[key]).toBeCloseTo(want[key], 6);
    }
  });

  it("opens only safe addresses and pages, and reports a followed link instead of navigating", () => {
    const onFollowLink = vi.fn();
    const box = { x: 0, y: 0, width: 10, height: 10 };
    const { container } = render(
      <TextLayer
        runs={[]}
        links={[
          { ...box, target: { kind: "uri", uri: "javascript:alert(1)" } },
          { ...box, target: { kind: "uri", uri: "  HTTPS://Example.org/a  " } },
          { ...box, target: { kind: "page", page: 4 } },
        ]}
        unrotated={{ width: 600, height: 800 }}
        theta={0}
        paper={{ width: 300, height: 400 }}
        documentId={7}
        onFollowLink={onFollowLink}
      />,
    );
    const [dead, web, page] = [...container.querySelectorAll<HTMLElement>(".pdf-link")];
    expect(dead.className).toBe("pdf-link dead");
    expect(dead.title).toBe("Такие ссылки не открываются: javascript:alert(1)");
    fireEvent.click(dead);
    expect(onFollowLink).not.toHaveBeenCalled();
    expect([web.getAttribute("href"), web.title]).toEqual(["HTTPS://Example.org/a", "  HTTPS://Example.org/a  "]);
    expect([page.getAttribute("href"), page.title]).toEqual(["#", "Страница 5"]);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    page.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(onFollowLink).toHaveBeenCalledWith(7, { kind: "page", page: 4 });

    // A middle click takes the same road; a right button's aux click follows nothing. Neither navigates.
    onFollowLink.mockClear();
    const middle = new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 });
    web.dispatchEvent(middle);
    const right = new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 2 });
    web.dispatchEvent(right);
    expect([middle.defaultPrevented, right.defaultPrevented]).toEqual([true, true]);
    expect(onFollowLink.mock.calls).toEqual([[7, { kind: "uri", uri: "  HTTPS://Example.org/a  " }]]);
  });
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
    act(() => view.rerender(<PageScroll {...props} current={6} hits={[hit]} activeHit={0} hitReveal={1} />));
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
    act(() => view.rerender(<PageScroll {...props} current={6} hits={[{ ...hit }]} activeHit={0} hitReveal={1} />));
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

/** The point mapping of a CSS transform made of translate, rotate (quarter turns) and scale, applied right to left. */
function parseTransform(transform: string): (x: number, y: number) => [number, number] {
  const steps = [...transform.matchAll(/(translate|rotate|scale)\(([^)]*)\)/g)].map(([, name, args]) => {
    const [a, b] = args.split(",").map((arg) => parseFloat(arg));
    if (name === "translate") return (x: number, y: number): [number, number] => [x + a, y + b];
    if (name === "scale") return (x: number, y: number): [number, number] => [x * a, y * b];
    const rad = (a * Math.PI) / 180;
    const [cos, sin] = [Math.round(Math.cos(rad)), Math.round(Math.sin(rad))];
    return (x: number, y: number): [number, number] => [x * cos - y * sin, x * sin + y * cos];
  });
  return (x, y) => steps.reduceRight<[number, number]>((point, step) => step(...point), [x, y]);
}
