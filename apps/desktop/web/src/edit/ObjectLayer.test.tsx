import { act, fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ObjectGroup } from "./grouping";
import { ObjectLayer, type ObjectLayerProps } from "./ObjectLayer";

const line: ObjectGroup = { members: [3, 4], kind: "text", text: "Привет", x: 100, y: 700, width: 100, height: 20 };
const shape: ObjectGroup = { members: [7], kind: "path", text: "", x: 300, y: 300, width: 50, height: 50 };

function setup(over: Partial<ObjectLayerProps> = {}) {
  const props: ObjectLayerProps = {
    groups: [line, shape],
    paper: { width: 600, height: 800 },
    pageWidthPt: 600,
    pageHeightPt: 800,
    rotationDeg: 0,
    scale: 1,
    selected: null,
    hidden: new Set(),
    onSelect: vi.fn(),
    onMove: vi.fn(),
    onTransform: vi.fn(),
    ...over,
  };
  const view = render(<ObjectLayer {...props} />);
  return { props, layer: view.container.querySelector(".object-overlay")!, view };
}

describe("ObjectLayer", () => {
  it("selects and moves a line with the mouse", () => {
    const { props, layer } = setup();
    fireEvent.pointerDown(layer, { button: 0, clientX: 150, clientY: 90 });
    expect(props.onSelect).toHaveBeenCalledWith(3);
    fireEvent.pointerMove(window, { clientX: 170, clientY: 80 });
    fireEvent.pointerUp(window);
    expect(props.onMove).toHaveBeenCalledWith(3, 20, 10);
  });

  it("reports nothing for a press without a move, and a click on empty paper clears the selection", () => {
    const { props, layer } = setup({ selected: 3 });
    fireEvent.pointerDown(layer, { button: 0, clientX: 150, clientY: 90 });
    fireEvent.pointerUp(window);
    expect(props.onMove).not.toHaveBeenCalled();
    fireEvent.pointerDown(layer, { button: 0, clientX: 500, clientY: 10 });
    fireEvent.click(layer, { clientX: 500, clientY: 10 });
    expect(props.onSelect).toHaveBeenLastCalledWith(null);
  });

  it("draws the selected frame with eight handles and resizes by one", () => {
    const { props, view } = setup({ selected: 3 });
    expect(view.container.querySelector(".object-box.selected")?.getAttribute("title")).toBe("Привет");
    const handles = view.container.querySelectorAll(".object-handle");
    expect(handles).toHaveLength(8);
    const east = view.container.querySelector('[data-handle="e"]')!;
    fireEvent.pointerDown(east, { button: 0, clientX: 200, clientY: 90 });
    fireEvent.pointerMove(window, { clientX: 240, clientY: 90, altKey: true });
    fireEvent.pointerUp(window);
    expect(props.onTransform).toHaveBeenCalledWith(3, 100, 700, 140, 20);
  });

  it("shows a hidden group dashed, without a frame, and hovers once a frame", () => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame"] });
    const { view, layer } = setup({ selected: 7, hidden: new Set([7]) });
    expect(view.container.querySelector(".object-box.hidden")?.getAttribute("title")).toBe("Контур");
    expect(view.container.querySelector(".object-frame")).toBeNull();
    fireEvent.pointerMove(layer, { clientX: 150, clientY: 90 });
    act(() => void vi.advanceTimersToNextFrame());
    expect(layer.className).toContain("over-object");
    expect(view.container.querySelector(".object-box.hover")).not.toBeNull();
    vi.useRealTimers();
  });

  it("draws a hidden group where it lay, as the backend lists it moved 100,000 points up, and a click there picks it", () => {
    const listed = { ...shape, y: shape.y + 100_000 };
    const { props, view, layer } = setup({ groups: [line, listed], hidden: new Set([7]) });
    const box = view.container.querySelector<HTMLElement>(".object-box.hidden")!;
    // 300..350 points across, 450..500 points down the 800-point page.
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual([
      "300px",
      "450px",
      "50px",
      "50px",
    ]);
    fireEvent.pointerDown(layer, { button: 0, clientX: 320, clientY: 470 });
    expect(props.onSelect).toHaveBeenCalledWith(7);
  });

  it("drags the selected text placed over a smaller line, not the line beneath", () => {
    const placed: ObjectGroup = { members: [9], kind: "text", text: "Новый", x: 80, y: 690, width: 200, height: 40 };
    const { props, layer } = setup({ groups: [line, shape, placed], selected: 9 });
    fireEvent.pointerDown(layer, { button: 0, clientX: 150, clientY: 90 });
    fireEvent.pointerMove(window, { clientX: 170, clientY: 80 });
    fireEvent.pointerUp(window);
    expect(props.onSelect).toHaveBeenCalledWith(9);
    expect(props.onMove).toHaveBeenCalledWith(9, 20, 10);
    // With nothing selected, the smaller line under the pointer is the one meant.
    const fresh = setup({ groups: [line, shape, placed] });
    fireEvent.pointerDown(fresh.layer, { button: 0, clientX: 150, clientY: 90 });
    expect(fresh.props.onSelect).toHaveBeenCalledWith(3);
  });
});
