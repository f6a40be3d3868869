import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangContext } from "../../i18n";
import { CalloutLayer, type CalloutLayerProps, type LayerCallout } from "./CalloutLayer";

const paper = { width: 200, height: 100 };
const callout: LayerCallout = {
  x: 0.5,
  y: 0.5,
  width: 0.3,
  height: 0.2,
  tip: [0.2, 0.2],
  color: [214, 40, 32],
  contents: "см. здесь",
};

function layer(overrides: Partial<CalloutLayerProps> = {}, lang: "ru" | "en" = "ru") {
  const props: CalloutLayerProps = {
    callouts: [[callout, 3]],
    paper,
    scale: 1,
    selected: 3,
    editable: true,
    onSelect: vi.fn(),
    onChange: vi.fn(),
    onRemove: vi.fn(),
    ...overrides,
  };
  const view = render(
    <LangContext.Provider value={lang}>
      <CalloutLayer {...props} />
    </LangContext.Provider>,
  );
  return { ...view, props, box: view.container.querySelector(".callout") as HTMLElement };
}

afterEach(cleanup);

describe("CalloutLayer", () => {
  it.each([
    ["past the lower-right corner", 300, 300, { x: 0.7, y: 0 }],
    ["past the upper-left corner", -300, -300, { x: 0, y: 0.8 }],
  ])("a box dragged %s stops with the whole box on the page", (_, dx, dy, expected) => {
    const { box, props } = layer();
    fireEvent.pointerDown(box, { clientX: 50, clientY: 50, button: 0 });
    fireEvent.pointerMove(window, { clientX: 50 + dx, clientY: 50 + dy });
    fireEvent.pointerUp(window, { clientX: 50 + dx, clientY: 50 + dy });
    const patch = vi.mocked(props.onChange).mock.calls.at(-1)![1];
    expect(patch.x).toBeCloseTo(expected.x, 9);
    expect(patch.y).toBeCloseTo(expected.y, 9);
  });

  it("a double click edits the text in the box, focused with the caret at the end; the handles give way", () => {
    const { box, container } = layer();
    expect(container.querySelector(".callout-handle")).not.toBeNull();
    fireEvent.doubleClick(box);
    const area = container.querySelector("textarea.callout-editor") as HTMLTextAreaElement;
    expect(area.value).toBe("см. здесь");
    expect(document.activeElement).toBe(area);
    expect(area.selectionStart).toBe(area.value.length);
    expect(container.querySelector(".callout-handle")).toBeNull();
    expect(container.querySelector(".callout-tip")).toBeNull();
    expect(container.querySelector(".callout-remove")).toBeNull();
  });

  // What each way of leaving the field reports: the text typed before it, then the key (null: the field loses focus).
  it.each([
    ["Enter keeps the draft", "см. там", { key: "Enter" }, { change: "см. там" }],
    ["leaving the field keeps the draft", "см. там", null, { change: "см. там" }],
    ["Escape restores the contents", "см. там", { key: "Escape" }, {}],
    ["a blank text removes the callout", "   ", { key: "Enter" }, { remove: true }],
    ["an unchanged text reports nothing", "см. здесь", { key: "Enter" }, {}],
  ])("%s", (_, text, key, expected: { change?: string; remove?: boolean }) => {
    const { box, container, props } = layer();
    fireEvent.doubleClick(box);
    const area = container.querySelector("textarea") as HTMLTextAreaElement;
    fireEvent.change(area, { target: { value: text } });
    if (key) fireEvent.keyDown(area, key);
    else fireEvent.blur(area);
    expect(container.querySelector("textarea")).toBeNull();
    if (expected.change !== undefined) expect(props.onChange).toHaveBeenCalledWith(3, { contents: expected.change });
    else expect(props.onChange).not.toHaveBeenCalled();
    expect(props.onRemove).toHaveBeenCalledTimes(expected.remove ? 1 : 0);
    // The layer shows the record it is given: the same text until the tab takes the change.
    expect(container.querySelector(".callout")!.textContent).toContain("см. здесь");
  });

  it("Shift+Enter stays in the field, and keys typed there reach nothing outside it", () => {
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    try {
      const { box, container, props } = layer();
      fireEvent.doubleClick(box);
      const area = container.querySelector("textarea") as HTMLTextAreaElement;
      for (const key of [{ key: "Enter", shiftKey: true }, { key: "Delete" }, { key: "z", ctrlKey: true }])
        fireEvent.keyDown(area, key);
      expect(container.querySelector("textarea")).not.toBeNull();
      expect(outside).not.toHaveBeenCalled();
      expect(props.onChange).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", outside);
    }
  });

  it("a page open only for reading does not edit on a double click", () => {
    const { box, container } = layer({ editable: false });
    fireEvent.doubleClick(box);
    expect(container.querySelector("textarea")).toBeNull();
  });

  it.each([
    ["ru", "Потяните, чтобы изменить размер врезки", "Потяните, чтобы показать на другое место"],
    ["en", "Drag to resize the box", "Drag to point at another spot"],
  ] as const)("the handles say what dragging them does (%s)", (lang, size, tip) => {
    const { container } = layer({}, lang);
    expect(container.querySelector(".callout-handle")!.getAttribute("title")).toBe(size);
    expect(container.querySelector(".callout-tip")!.getAttribute("title")).toBe(tip);
  });
});
