import { describe, expect, it } from "vitest";
import { followTextDrag, nearestBox, type Box } from "./marginSelection";

// Three lines of two runs each, 10 px high, 20 px apart, starting 50 px from the page's left edge.
const lines: Box[] = [0, 1, 2].flatMap((line) => [
  { left: 50, right: 150, top: 100 + 20 * line, bottom: 110 + 20 * line },
  { left: 160, right: 300, top: 100 + 20 * line, bottom: 110 + 20 * line },
]);

describe("the run nearest to a point in the text layer's empty space", () => {
  it.each([
    ["the left margin beside the second line", { x: 5, y: 125 }, 2],
    ["the right margin beside the third line", { x: 400, y: 145 }, 5],
    ["the gap between two runs of a line, nearer the first", { x: 154, y: 105 }, 0],
    ["the gap between two runs of a line, nearer the second", { x: 157, y: 105 }, 1],
    ["just below the first line", { x: 60, y: 113 }, 0],
    ["above the page's text", { x: 200, y: 10 }, 1],
    ["below the page's text, in the left margin", { x: 0, y: 500 }, 4],
    ["inside a run", { x: 200, y: 125 }, 3],
  ])("%s", (_, point, expected) => {
    expect(nearestBox(point, lines)).toBe(expected);
  });

  it("finds none on a page without text", () => {
    expect(nearestBox({ x: 1, y: 1 }, [])).toBe(-1);
  });
});

describe("a double or triple click on the text layer", () => {
  const layerWithRun = () => {
    const layer = document.createElement("div");
    layer.className = "text-layer";
    const run = document.createElement("span");
    run.dataset.run = "0";
    run.textContent = "far away";
    layer.append(run);
    document.body.replaceChildren(layer);
    return { layer, run };
  };
  const press = (target: Element, detail: number) => {
    const event = new MouseEvent("mousedown", { button: 0, detail, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event;
  };

  it.each([2, 3])("in empty space (%i presses) selects nothing, whatever was selected", (detail) => {
    const { layer, run } = layerWithRun();
    getSelection()!.selectAllChildren(run);
    layer.addEventListener("mousedown", (event) => followTextDrag(event, layer));
    expect(press(layer, detail).defaultPrevented).toBe(true);
    expect(getSelection()!.rangeCount).toBe(0);
  });

  it("on a run is left to the engine, which selects its word or line", () => {
    const { layer, run } = layerWithRun();
    layer.addEventListener("mousedown", (event) => followTextDrag(event, layer));
    expect(press(run, 2).defaultPrevented).toBe(false);
  });
});
