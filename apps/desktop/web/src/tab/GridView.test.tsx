import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThumbnailRenderer } from "../sidebar";
import { tabSignatures } from "../signatures/signatureOps";
import { WorkspaceContext } from "../workspace/useWorkspace";
import { input, testTab } from "../testing/testTab";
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
    // The watermark lets presses through to the page under it, so the page can still be dragged.
    expect(stamps.every((stamp) => stamp.style.pointerEvents === "none")).toBe(true);
    act(() => t.tab.removeWatermark());
    expect(view.container.querySelectorAll(".stamp")).toHaveLength(0);
  });

  it("places a pending signature where the paper is clicked; its stamp is picked, moved and sized without moving pages", async () => {
    const t = testTab();
    t.fake.invoke.answer("add_signature", ({ width, height }) => ({
      id: 5,
      width,
      height,
      inkCoverage: 0.1,
      rgba: [],
    }));
    await t.tab.openInput(input("/a-3.pdf"), "replace");
    const entry = await t.fake.engine.addSignature({ width: 400, height: 100, rgba: new Uint8Array(400 * 100 * 4) });
    t.tab.store.dispatch((s) => ({ ...s, mode: "composer", signatures: [{ ...entry, hidden: false }] }));
    act(() => tabSignatures(t.tab).activate(5));
    const onReorder = vi.spyOn(t.tab, "reorder");
    const view = render(
      <WorkspaceContext.Provider value={t.tab}>
        <GridView renderer={new ThumbnailRenderer()} />
      </WorkspaceContext.Provider>,
    );
    // Page 2's paper (an A4 page 190 px high in its cell) at (300, 100) in the window.
    const paper = view.container.querySelectorAll<HTMLElement>(".cell-paper")[1];
    const size = { width: parseFloat(paper.style.width), height: parseFloat(paper.style.height) };
    expect(size.height).toBe(190);
    vi.spyOn(paper, "getBoundingClientRect").mockReturnValue(new DOMRect(300, 100, size.width, size.height));
    fireEvent.click(paper, { clientX: 300 + size.width / 2, clientY: 100 + size.height / 5 });
    const placed = t.state().lists.stamps[0];
    expect(placed.pageKey).toBe(t.state().lists.pages[1].key);
    expect(placed.x + placed.width / 2).toBeCloseTo(0.5, 6);
    expect(t.state().pendingSignature).toBeNull();
    const stamp = paper.querySelector<HTMLElement>(".stamp")!;
    expect(stamp.classList.contains("selected")).toBe(true);

    // Dragging the stamp moves it by the paper's fractions; the grid starts no page drag.
    const by = { x: size.width * 0.2, y: size.height * 0.2 };
    fireEvent.pointerDown(stamp, { button: 0, clientX: 370, clientY: 140 });
    fireEvent.pointerMove(window, { clientX: 370 + by.x / 2, clientY: 140 + by.y / 2 });
    fireEvent.pointerMove(window, { clientX: 370 + by.x, clientY: 140 + by.y });
    fireEvent.pointerUp(window, { clientX: 370 + by.x, clientY: 140 + by.y });
    fireEvent.click(stamp);
    const moved = t.state().lists.stamps[0];
    expect(moved.x - placed.x).toBeCloseTo(0.2, 6);
    expect(moved.y - placed.y).toBeCloseTo(-0.2, 6);
    expect(view.container.querySelector(".page-grid.dragging")).toBeNull();
    expect(onReorder).not.toHaveBeenCalled();
    expect(t.state().selection.size).toBe(0);

    // The corner handle sizes it.
    const handle = paper.querySelector<HTMLElement>(".stamp-handle")!;
    fireEvent.pointerDown(handle, { button: 0, clientX: 400, clientY: 200 });
    fireEvent.pointerMove(window, { clientX: 400 + size.width * 0.1, clientY: 200 });
    fireEvent.pointerUp(window, { clientX: 400 + size.width * 0.1, clientY: 200 });
    expect(t.state().lists.stamps[0].width - placed.width).toBeCloseTo(0.1, 6);
  });
});
