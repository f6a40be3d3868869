import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { documentSummary } from "../../testing";
import { ThumbnailRenderer } from "../thumbnails";
import { PageGrid } from "./PageGrid";

const plan = Array.from({ length: 8 }, (_, pageIndex) => ({ source: 1, pageIndex, rotationDeg: 0 }));
const documents = new Map([[1, documentSummary(8)]]);

function Harness(props: {
  onReorder?: (p: number) => void;
  onToggleCut?: (p: number) => void;
  onOpenPage?: (p: number) => void;
  renderStamps?: (p: number) => null;
  onScrollTop?: (top: number) => void;
  initial?: number[];
}) {
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set(props.initial ?? []));
  return (
    <>
      <output data-testid="selection">{[...selection].sort((a, b) => a - b).join(",")}</output>
      <PageGrid
        plan={plan}
        documents={documents}
        renderer={new ThumbnailRenderer()}
        selection={selection}
        onSelectionChange={setSelection}
        onReorder={props.onReorder ?? (() => undefined)}
        pendingSignature={null}
        onPlaceStamp={() => undefined}
        cuts={new Set([2])}
        onToggleCut={props.onToggleCut ?? (() => undefined)}
        onOpenPage={props.onOpenPage ?? (() => undefined)}
        renderStamps={props.renderStamps}
        onScrollTop={props.onScrollTop}
      />
    </>
  );
}

// A grid 700 px wide (3 columns) and 600 px high, at the window's top-left corner.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(728);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    left: 0,
    top: 0,
    right: 728,
    bottom: 600,
    width: 728,
    height: 600,
    x: 0,
    y: 0,
    toJSON: () => ({}),
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const cell = (position: number) => document.querySelector<HTMLElement>(`[data-position="${position}"]`)!;
const selected = () => screen.getByTestId("selection").textContent;

describe("dragging pages in the grid", () => {
  it("draws again only the cells whose drop mark changes as the pointer moves", () => {
    // Each drawing of a cell draws its stamps: the count of those calls is the count of cell drawings.
    const drawn: number[] = [];
    const renderStamps = (position: number) => (drawn.push(position), null);
    const onOpenPage = vi.fn();
    render(<Harness renderStamps={renderStamps} onOpenPage={onOpenPage} initial={[4]} />);
    fireEvent.pointerDown(cell(4), { button: 0, clientX: 250, clientY: 300 });
    fireEvent.pointerMove(window, { clientX: 260, clientY: 300 });
    fireEvent.pointerMove(window, { clientX: 10, clientY: 10 });
    expect(cell(0).className).toContain("drop-before");
    drawn.length = 0;
    fireEvent.pointerMove(window, { clientX: 300, clientY: 10 });
    expect(cell(0).className).not.toContain("drop-before");
    // The cells that lose and gain a drop mark, of the eight mounted.
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThanOrEqual(4);
    expect(drawn).toContain(0);
    drawn.length = 0;
    fireEvent.pointerMove(window, { clientX: 302, clientY: 11 });
    expect(drawn).toEqual([]);
    fireEvent.pointerUp(window, { clientX: 302, clientY: 11 });
  });

  it("makes an unselected page the selection when a drag starts, and drops on the left half of page 1", () => {
    const onReorder = vi.fn();
    render(<Harness onReorder={onReorder} initial={[0, 1]} />);
    fireEvent.pointerDown(cell(4), { button: 0, clientX: 250, clientY: 300 });
    fireEvent.pointerMove(window, { clientX: 252, clientY: 302 });
    expect(selected()).toBe("0,1");
    fireEvent.pointerMove(window, { clientX: 260, clientY: 300 });
    expect(selected()).toBe("4");
    expect(document.querySelector(".page-grid")!.className).toContain("dragging");
    fireEvent.pointerMove(window, { clientX: 10, clientY: 10 });
    expect(cell(0).className).toContain("drop-before");
    fireEvent.pointerUp(window, { clientX: 10, clientY: 10 });
    fireEvent.click(cell(0));
    expect(onReorder).toHaveBeenCalledWith(0);
    expect(selected()).toBe("4");
  });

  it("drops nothing when the pointer is cancelled", () => {
    const onReorder = vi.fn();
    render(<Harness onReorder={onReorder} />);
    fireEvent.pointerDown(cell(1), { button: 0, clientX: 250, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 300, clientY: 10 });
    fireEvent.pointerCancel(window);
    fireEvent.pointerUp(window, { clientX: 300, clientY: 10 });
    expect(onReorder).not.toHaveBeenCalled();
    expect(document.querySelector(".page-grid")!.className).not.toContain("dragging");
  });

  it("never starts a drag from the cut button, which toggles the cut without selecting; the first page has none", () => {
    const onReorder = vi.fn();
    const onToggleCut = vi.fn();
    render(<Harness onReorder={onReorder} onToggleCut={onToggleCut} />);
    const scissors = cell(2).querySelector<HTMLElement>(".cut-handle")!;
    expect(scissors.className).toContain("on");
    expect(scissors.title).toBe("Убрать разрез");
    fireEvent.pointerDown(scissors, { button: 0, clientX: 400, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 500, clientY: 100 });
    fireEvent.pointerUp(window, { clientX: 500, clientY: 100 });
    fireEvent.click(scissors);
    expect(onReorder).not.toHaveBeenCalled();
    expect(onToggleCut).toHaveBeenCalledWith(2);
    expect(selected()).toBe("");
    expect(cell(0).querySelector(".cut-handle")).toBeNull();
  });

  it("keeps scrolling 18 px every 16 ms while the pointer rests near the bottom edge", () => {
    vi.useFakeTimers();
    render(<Harness />);
    const grid = document.querySelector<HTMLElement>(".page-grid")!;
    fireEvent.pointerDown(cell(0), { button: 0, clientX: 50, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 50, clientY: 590 });
    act(() => void vi.advanceTimersByTime(16 * 3));
    expect(grid.scrollTop).toBe(54);
    fireEvent.pointerUp(window, { clientX: 50, clientY: 590 });
    act(() => void vi.advanceTimersByTime(16 * 3));
    expect(grid.scrollTop).toBe(54);
  });
});

describe("scrolling the grid", () => {
  const scrollTo = (grid: HTMLElement, top: number) => {
    grid.scrollTop = top;
    fireEvent.scroll(grid);
  };

  it("tells its offset once the scrolling rests and when it goes away, not on every scrolled frame", () => {
    vi.useFakeTimers();
    const onScrollTop = vi.fn();
    const { unmount } = render(<Harness onScrollTop={onScrollTop} />);
    const grid = document.querySelector<HTMLElement>(".page-grid")!;
    act(() => void vi.advanceTimersByTime(1000));
    onScrollTop.mockClear();
    for (const top of [18, 36, 54, 72]) {
      scrollTo(grid, top);
      act(() => void vi.advanceTimersByTime(16));
    }
    expect(onScrollTop).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1000));
    expect(onScrollTop.mock.calls).toEqual([[72]]);
    scrollTo(grid, 90);
    unmount();
    expect(onScrollTop.mock.calls).toEqual([[72], [90]]);
  });

  it("tells nothing of a scroll event while it is hidden with its tab", () => {
    vi.useFakeTimers();
    const onScrollTop = vi.fn();
    const { unmount } = render(<Harness onScrollTop={onScrollTop} />);
    const grid = document.querySelector<HTMLElement>(".page-grid")!;
    act(() => void vi.advanceTimersByTime(1000));
    scrollTo(grid, 72);
    act(() => void vi.advanceTimersByTime(1000));
    onScrollTop.mockClear();
    grid.checkVisibility = () => false;
    scrollTo(grid, 0);
    act(() => void vi.advanceTimersByTime(1000));
    unmount();
    expect(onScrollTop).not.toHaveBeenCalled();
  });

  it("tells nothing while a drag scrolls it, however slow its frames, and the offset once the drag ends", () => {
    vi.useFakeTimers();
    const onScrollTop = vi.fn();
    render(<Harness onScrollTop={onScrollTop} />);
    const grid = document.querySelector<HTMLElement>(".page-grid")!;
    act(() => void vi.advanceTimersByTime(1000));
    onScrollTop.mockClear();
    fireEvent.pointerDown(cell(0), { button: 0, clientX: 50, clientY: 100 });
    fireEvent.pointerMove(window, { clientX: 50, clientY: 590 });
    for (let frame = 0; frame < 5; frame += 1) {
      act(() => void vi.advanceTimersByTime(300));
      fireEvent.scroll(grid);
    }
    expect(grid.scrollTop).toBeGreaterThan(0);
    expect(onScrollTop).not.toHaveBeenCalled();
    fireEvent.pointerUp(window, { clientX: 50, clientY: 590 });
    act(() => void vi.advanceTimersByTime(1000));
    expect(onScrollTop.mock.calls).toEqual([[grid.scrollTop]]);
  });
});

describe("the grid's keys", () => {
  it("selects the first page with Home, the last with End, a range with Shift+End, and opens the anchor with Enter", () => {
    const onOpenPage = vi.fn();
    render(<Harness onOpenPage={onOpenPage} />);
    const grid = screen.getByRole("listbox", { name: "Страницы документа" });
    fireEvent.keyDown(grid, { key: "End" });
    expect(selected()).toBe("7");
    fireEvent.keyDown(grid, { key: "Home" });
    expect(selected()).toBe("0");
    fireEvent.keyDown(grid, { key: "ArrowDown" });
    fireEvent.keyDown(grid, { key: "End", shiftKey: true });
    expect(selected()).toBe("3,4,5,6,7");
    fireEvent.keyDown(grid, { key: "Enter" });
    expect(onOpenPage).toHaveBeenCalledWith(7);
  });

  it("tells assistive technology the cell the keys are on, each cell named by its page and state", () => {
    render(<Harness />);
    const grid = screen.getByRole("listbox", { name: "Страницы документа" });
    expect(grid.getAttribute("aria-activedescendant")).toBeNull();
    fireEvent.keyDown(grid, { key: "ArrowRight" });
    fireEvent.keyDown(grid, { key: "ArrowRight" });
    const active = document.getElementById(grid.getAttribute("aria-activedescendant")!);
    expect(active).toBe(cell(2));
    expect(active?.getAttribute("aria-label")).toBe("Страница 3, разрез перед ней");
    expect(screen.getByRole("option", { name: "Страница 2" }).getAttribute("aria-selected")).toBe("false");
    expect(screen.getByRole("option", { name: "Страница 3, разрез перед ней" }).getAttribute("aria-selected")).toBe(
      "true",
    );
  });

  it("selects with clicks: plain, Shift from the anchor, Ctrl to toggle", () => {
    render(<Harness />);
    fireEvent.click(cell(1));
    fireEvent.click(cell(3), { shiftKey: true });
    expect(selected()).toBe("1,2,3");
    fireEvent.click(cell(2), { ctrlKey: true });
    expect(selected()).toBe("1,3");
  });
});
