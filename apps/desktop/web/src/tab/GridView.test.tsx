import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThumbnailRenderer } from "../sidebar";
import { WorkspaceContext } from "../workspace/useWorkspace";
import { input, testTab } from "../workspace/testTab";
import { GridView } from "./GridView";

// A grid 728 px wide and 600 px high, at the window's top-left corner.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(728);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the pages mode grid", () => {
  it("shows the watermark over every page, turned by its angle, and drops it when the watermark is removed", async () => {
    const t = testTab({ renderTextImage: () => ({ width: 400, height: 200, rgba: new Uint8Array(400 * 200 * 4) }) });
    t.fake.invoke.answer("add_signature", ({ width, height }) => ({
      id: 7,
      width,
      height,
      inkCoverage: 0.1,
      rgba: [],
    }));
    await t.tab.openInput(input("/a-3.pdf"), "replace");
    const view = render(
      <WorkspaceContext.Provider value={t.tab}>
        <GridView renderer={new ThumbnailRenderer()} />
      </WorkspaceContext.Provider>,
    );
    expect(view.container.querySelectorAll(".stamp")).toHaveLength(0);
    await act(() =>
      t.tab.applyWatermark({ text: "Образец", width: 0.7, angle: 30, opacity: 0.18, color: [40, 40, 40] }),
    );
    const stamps = [...view.container.querySelectorAll<HTMLElement>(".cell-paper .stamp")];
    expect(stamps).toHaveLength(3);
    expect(stamps.map((stamp) => [stamp.style.transform, stamp.style.opacity])).toEqual(
      Array(3).fill(["rotate(30deg)", "0.18"]),
    );
    // Stamps in the grid are shown, not picked: a press goes to the page under them.
    expect(stamps.every((stamp) => stamp.style.pointerEvents === "none")).toBe(true);
    act(() => t.tab.removeWatermark());
    expect(view.container.querySelectorAll(".stamp")).toHaveLength(0);
  });
});
