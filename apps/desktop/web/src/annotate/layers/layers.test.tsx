import { cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Rgb } from "../../engine/editPlan";
import { AnnotationLayer, MarkupLayer, type LayerAnnotation } from "./AnnotationLayer";
import { InkLayer, type InkLayerProps } from "./InkLayer";

const RED: Rgb = [214, 40, 32];
const paper = { width: 200, height: 100 };
const annotation = (kind: string, x = 0.5, y = 0.5): LayerAnnotation => ({
  kind,
  x,
  y,
  width: 0.2,
  height: 0.1,
  color: RED,
  opacity: 1,
  contents: "",
});

beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    left: 0,
    top: 0,
    width: 200,
    height: 100,
    right: 200,
    bottom: 100,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  } as DOMRect);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("AnnotationLayer", () => {
  it.each([
    ["underline", 0, 0.2, "100% 1px", "0px 9px"],
    ["strikeout", 0, 0.2, "100% 1px", "0px 4.5px"],
    ["underline", 180, 0.2, "100% 1px", "0px 9px"],
    // Turned a quarter, a box taller than wide holds text running down the screen, its foot at the left (90) or right (270).
    ["underline", 90, 0.05, "1px 100%", "0px 0px"],
    ["underline", 270, 0.05, "1px 100%", "9px 0px"],
    ["strikeout", 90, 0.05, "1px 100%", "4.5px 0px"],
    // A wide box there (a line dragged over no text) is drawn along its bottom as shown.
    ["underline", 90, 0.2, "100% 1px", "0px 9px"],
  ])(
    "draws a %s on a page turned by %i, %f of the page wide, as the saved file does: a line 7 %% of the box deep",
    (kind, turn, width, size, position) => {
      // A box 0.1 of a 100 px page high: 10 px, 0.2 (40 px) or 0.05 (10 px) of a 200 px page wide; a line 1 px
      // thick (at least a pixel), at the text's foot or through its middle.
      const { container } = render(
        <AnnotationLayer
          annotations={[[{ ...annotation(kind), width, height: width === 0.05 ? 0.2 : 0.1 }, 0]]}
          paper={paper}
          turn={turn}
          selected={null}
          onSelect={() => {}}
          onMove={() => {}}
        />,
      );
      const mark = container.querySelector<HTMLElement>(`.annotation[data-kind="${kind}"]`)!;
      expect(mark.style.backgroundColor).toBe("");
      expect(mark.style.backgroundSize).toBe(size);
      expect(mark.style.backgroundPosition).toBe(position);
    },
  );

  it("places boxes from the lower-left corner, selects on press and drags up to the page edge", () => {
    const onSelect = vi.fn();
    const onMove = vi.fn();
    const { container } = render(
      <AnnotationLayer
        annotations={[[annotation("highlight"), 3]]}
        paper={paper}
        selected={null}
        onSelect={onSelect}
        onMove={onMove}
      />,
    );
    const box = container.querySelector(".annotation") as HTMLElement;
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual([
      "100px",
      "40px",
      "40px",
      "10px",
    ]);
    fireEvent.pointerDown(box, { button: 0, clientX: 10, clientY: 10 });
    expect(onSelect).toHaveBeenCalledWith(3);
    fireEvent.pointerMove(window, { clientX: 30, clientY: 0 });
    expect(onMove).toHaveBeenLastCalledWith(3, 0.6, 0.6);
    fireEvent.pointerMove(window, { clientX: 500, clientY: 500 });
    expect(onMove).toHaveBeenLastCalledWith(3, 1, 0);
    fireEvent.pointerUp(window);
    fireEvent.pointerMove(window, { clientX: 0, clientY: 0 });
    expect(onMove).toHaveBeenCalledTimes(2);
  });

  it("draws a note as an icon standing on its point, named by its text", () => {
    const note = { ...annotation("note", 0.1, 0.2), width: 0, height: 0, contents: "see here" };
    const { container } = render(
      <AnnotationLayer annotations={[[note, 0]]} paper={paper} selected={0} onSelect={vi.fn()} onMove={vi.fn()} />,
    );
    const icon = container.querySelector(".annot-note") as HTMLElement;
    expect(icon.className).toContain("selected");
    expect([icon.style.left, icon.style.top, icon.title]).toEqual(["20px", "60px", "see here"]);
  });

  it.each([
    ["a tool is on", "highlight", true],
    ["the page is read-only", null, false],
  ])("lets the pointer through when %s", (_why, tool, editable) => {
    const onSelect = vi.fn();
    const { container } = render(
      <MarkupLayer
        markups={[[{ ...annotation("cover"), kind: "cover" }, 0]]}
        paper={paper}
        selected={null}
        onSelect={onSelect}
        onMove={vi.fn()}
        tool={tool}
        editable={editable}
      />,
    );
    const box = container.querySelector(".markup") as HTMLElement;
    expect(box.style.pointerEvents).toBe("none");
    fireEvent.pointerDown(box, { button: 0 });
    expect(onSelect).not.toHaveBeenCalled();
  });
});

describe("InkLayer", () => {
  const base = (over: Partial<InkLayerProps> = {}): InkLayerProps => ({
    drawings: [],
    paper,
    scale: 2,
    selected: null,
    onSelect: vi.fn(),
    onMove: vi.fn(),
    tool: "draw",
    activeColor: RED,
    activeWidth: 1.8,
    activeOpacity: 1,
    passes: 2,
    onStroke: vi.fn(),
    ...over,
  });

  it("draws nothing for a click or a single move", () => {
    const props = base();
    const { container } = render(<InkLayer {...props} />);
    const surface = container.querySelector(".ink-surface")!;
    fireEvent.pointerDown(surface, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 20, clientY: 20 });
    fireEvent.pointerUp(window);
    expect(props.onStroke).not.toHaveBeenCalled();
  });

  it("reports a freehand stroke thinned to its shape, and a Shift line snapped to its angle", async () => {
    const props = base();
    const { container } = render(<InkLayer {...props} />);
    const surface = container.querySelector(".ink-surface")!;
    fireEvent.pointerDown(surface, { button: 0, clientX: 0, clientY: 100 });
    for (let i = 1; i <= 10; i++) fireEvent.pointerMove(window, { clientX: i * 10, clientY: 100 - i * 5 });
    // The growing stroke is shown at the next frame, from every point captured so far.
    await waitFor(() => expect(container.querySelector(".ink-stroke.active")).not.toBeNull());
    expect(container.querySelector(".ink-stroke.active")!.getAttribute("d")!.split("L").length).toBeGreaterThanOrEqual(
      11,
    );
    fireEvent.pointerUp(window);
    expect(props.onStroke).toHaveBeenCalledWith([
      { x: 0, y: 0 },
      { x: 0.5, y: 0.5 },
    ]);

    fireEvent.pointerDown(surface, { button: 0, clientX: 0, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 100, clientY: 100 - 84, shiftKey: true });
    fireEvent.pointerUp(window);
    const [start, end] = (props.onStroke as ReturnType<typeof vi.fn>).mock.calls[1][0];
    expect(start).toEqual({ x: 0, y: 0 });
    const deg = (Math.atan2(end.y * 100, end.x * 200) * 180) / Math.PI;
    expect(deg).toBeCloseTo(45, 6);
  });

  it("shows drawings at their width times the zoom, pickable only with no tool", () => {
    const drawing = {
      strokes: [
        [
          { x: 0.2, y: 0.2 },
          { x: 0.6, y: 0.6 },
        ],
      ],
      color: RED,
      width: 3,
      opacity: 0.5,
    };
    const props = base({ tool: null, drawings: [[drawing, 4]] });
    const { container } = render(<InkLayer {...props} />);
    const path = container.querySelector(".ink-stroke") as SVGPathElement;
    expect(path.getAttribute("stroke-width")).toBe("6");
    expect(path.getAttribute("d")).toBe("M 40.00 80.00 L 120.00 40.00");
    fireEvent.pointerDown(path, { button: 0, clientX: 0, clientY: 0 });
    expect(props.onSelect).toHaveBeenCalledWith(4);
    // Two steps, then far past the right edge, then back: the drawing stops
    // whole at the edge and comes back with the pointer.
    for (const clientX of [20, 40, 400, 40]) fireEvent.pointerMove(window, { clientX, clientY: 10 });
    fireEvent.pointerUp(window);
    const moves = (props.onMove as ReturnType<typeof vi.fn>).mock.calls.map(([i, dx, dy]) => [
      i,
      Math.round(dx * 1000) / 1000,
      Math.round(dy * 1000) / 1000 || 0,
    ]);
    expect(moves).toEqual([
      [4, 0.1, -0.1],
      [4, 0.1, 0],
      [4, 0.2, 0],
      [4, -0.2, 0],
    ]);
  });
});
