import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pointsToBox, turnedSize } from "../shared/geometry";
import { resetEngineCaches } from "../testing";
import { layerTransform, RUNS_PER_FRAME, TextLayer } from "./TextLayer";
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
