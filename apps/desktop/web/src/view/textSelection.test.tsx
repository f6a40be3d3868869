import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TextLayer } from "./TextLayer";

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// Two lines on each page.
const page = (first: string, second: string) => [
  { x: 10, y: 700, width: 60, height: 10, text: first },
  { x: 10, y: 680, width: 60, height: 10, text: second },
];
const props = { links: [], unrotated: { width: 600, height: 800 }, theta: 0, paper: { width: 300, height: 400 } };

function twoPages() {
  const { container } = render(
    <div className="page-scroll">
      <TextLayer {...props} documentId={1} runs={page("one first", "one last")} />
      <TextLayer {...props} documentId={1} runs={page("two first", "two last")} />
    </div>,
  );
  const layers = [...container.querySelectorAll<HTMLElement>(".text-layer")];
  const text = (layer: number, run: number) => layers[layer].querySelectorAll("span[data-run]")[run].firstChild!;
  return { layers, text };
}

/** What a copy started in `layer` puts on the clipboard, or null when the layer leaves it to the browser. */
function copied(layer: HTMLElement): string | null {
  let data: string | null = null;
  fireEvent.copy(layer, { clipboardData: { setData: (_type: string, value: string) => (data = value) } });
  return data;
}

describe("copying a selection of the pages' text", () => {
  it("copies each page's part when the selection reaches from one page onto the next", () => {
    const { layers, text } = twoPages();
    getSelection()!.setBaseAndExtent(text(0, 1), 4, text(1, 0), 3);
    expect(copied(layers[0])).toBe("last\ntwo");
  });

  it("copies one page's lines as they are when the selection stays on it", () => {
    const { layers, text } = twoPages();
    getSelection()!.setBaseAndExtent(text(1, 0), 4, text(1, 1), 3);
    expect(copied(layers[1])).toBe("first\ntwo");
  });

  it("leaves a selection outside the pages' text to the browser", () => {
    const { layers } = twoPages();
    const outside = document.createElement("p");
    outside.textContent = "elsewhere";
    document.body.append(outside);
    getSelection()!.selectAllChildren(outside);
    expect(copied(layers[0])).toBeNull();
  });
});
