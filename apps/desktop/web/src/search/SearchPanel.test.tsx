import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SearchHit } from "../engine/wire";
import { SearchPanel, type SearchPanelProps } from "./SearchPanel";

const hit = (page: number, context: string): SearchHit => ({ page, x: 0, y: 0, width: 1, height: 1, context });

function setup(overrides: Partial<SearchPanelProps> = {}) {
  const props: SearchPanelProps = {
    hits: [],
    query: "",
    onQueryChange: vi.fn(),
    matchCase: false,
    onMatchCaseChange: vi.fn(),
    wholeWord: false,
    onWholeWordChange: vi.fn(),
    busy: false,
    searched: false,
    active: null,
    onPick: vi.fn(),
    onStep: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  const view = render(<SearchPanel {...props} />);
  return { props, view, field: screen.getByPlaceholderText("Что найти") as HTMLInputElement };
}

describe("SearchPanel", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("sends one query 250 ms after the last key, and focuses its field", () => {
    const { props, field } = setup({ query: "old" });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "a" } });
    act(() => void vi.advanceTimersByTime(200));
    fireEvent.change(field, { target: { value: "ab" } });
    act(() => void vi.advanceTimersByTime(200));
    fireEvent.change(field, { target: { value: "abc" } });
    act(() => void vi.advanceTimersByTime(249));
    expect(props.onQueryChange).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(props.onQueryChange).toHaveBeenCalledTimes(1);
    expect(props.onQueryChange).toHaveBeenCalledWith("abc");
  });

  it.each([
    [{ key: "Enter" }, 1],
    [{ key: "Enter", shiftKey: true }, -1],
    [{ key: "ArrowDown" }, 1],
    [{ key: "ArrowUp" }, -1],
  ])("steps on %j", (key, direction) => {
    const { props, field } = setup({ hits: [hit(0, "x")] });
    fireEvent.keyDown(field, key);
    expect(props.onStep).toHaveBeenCalledWith(direction);
  });

  it("closes on Escape", () => {
    const { props, field } = setup();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(props.onClose).toHaveBeenCalled();
  });

  it("sends what was typed at once when it closes before the pause, and nothing when all was sent", () => {
    const typedThenClosed = setup({ query: "old" });
    fireEvent.change(typedThenClosed.field, { target: { value: "Zebr" } });
    act(() => void vi.advanceTimersByTime(250));
    fireEvent.change(typedThenClosed.field, { target: { value: "Zebrafish" } });
    typedThenClosed.view.unmount();
    expect(vi.mocked(typedThenClosed.props.onQueryChange).mock.calls).toEqual([["Zebr"], ["Zebrafish"]]);
    act(() => void vi.advanceTimersByTime(1000));
    expect(typedThenClosed.props.onQueryChange).toHaveBeenCalledTimes(2);

    const settled = setup({ query: "old" });
    fireEvent.change(settled.field, { target: { value: "new" } });
    act(() => void vi.advanceTimersByTime(250));
    settled.view.unmount();
    expect(vi.mocked(settled.props.onQueryChange).mock.calls).toEqual([["new"]]);
  });

  it.each([
    [{ busy: true }, "", "Ищу…"],
    [{ searched: true }, "   ", "Введите, что искать"],
    [{ searched: true }, "zzz", "Ничего не найдено"],
    [{ searched: false }, "zzz", "Введите, что искать"],
    [{ hits: [hit(0, "a"), hit(1, "b")], active: 1 }, "a", "2 / 2"],
  ])("count line for %j with draft %j", (state, draft, text) => {
    setup({ ...state, query: draft });
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("at 300 hits says there are more and shows the hint; lists hits with pages and picks one", () => {
    const hits = Array.from({ length: 300 }, (_, i) => hit(i % 3, `ctx${i}`));
    const { props, view } = setup({ hits, active: null, query: "a" });
    expect(view.container.querySelector(".search-count")!.textContent).toContain("300 и больше");
    expect(view.container.querySelector(".search-hint")!.textContent).toBe(
      "Показаны первые 300. Уточните запрос, чтобы увидеть остальные.",
    );
    const buttons = view.container.querySelectorAll(".search-hit");
    expect(buttons[4].querySelector(".search-page")!.textContent).toBe("с. 2");
    expect([buttons[4].getAttribute("aria-posinset"), buttons[4].getAttribute("aria-setsize")]).toEqual(["5", "300"]);
    fireEvent.click(buttons[4]);
    expect(props.onPick).toHaveBeenCalledWith(4);
  });

  // jsdom lays nothing out: the list's offset is set by hand, rows are as high as the estimate.
  const scrollTo = (list: Element, top: number) => {
    Object.defineProperty(list, "scrollTop", { configurable: true, value: top, writable: true });
    fireEvent.scroll(list);
  };
  const listed = (container: HTMLElement) => {
    const list = container.querySelector(".search-list")!;
    const rows = [...list.querySelectorAll(".search-hit")];
    const gaps = [...list.querySelectorAll<HTMLElement>(".search-gap")].map((g) => parseFloat(g.style.height));
    const numbers = rows.map((row) => Number(row.getAttribute("aria-posinset")));
    return { list, rows, numbers, gaps };
  };

  it("holds the rows in the list's view and a few more, as high as the whole list, and shows others on scrolling", () => {
    const hits = Array.from({ length: 300 }, (_, i) => hit(i, `ctx${i}`));
    const { view } = setup({ hits, query: "ctx" });
    const atTop = listed(view.container);
    expect(atTop.numbers[0]).toBe(1);
    expect(atTop.rows.length).toBeLessThan(60);
    expect(atTop.gaps[0]).toBe(0);
    expect(atTop.gaps[1]).toBeGreaterThan(0);

    scrollTo(atTop.list, 1e6);
    const atEnd = listed(view.container);
    expect(atEnd.numbers.at(-1)).toBe(300);
    expect(atEnd.rows.at(-1)!.querySelector(".search-context")!.textContent).toBe("ctx299");
    expect(atEnd.gaps[1]).toBe(0);
    // One row after another, and the gaps and rows as high as all 300 rows.
    expect(atEnd.numbers).toEqual(atEnd.numbers.map((_, i) => atEnd.numbers[0] + i));
    const height = atEnd.gaps[0] / (atEnd.numbers[0] - 1);
    expect(atEnd.gaps[0] + atEnd.rows.length * height).toBeCloseTo(300 * height);
  });

  it("keeps a focused row, and its focus, when the list is scrolled far from it and back", () => {
    const hits = Array.from({ length: 300 }, (_, i) => hit(i, `ctx${i}`));
    const { view } = setup({ hits, query: "ctx" });
    const { list, rows } = listed(view.container);
    const row = rows[3] as HTMLButtonElement;
    row.focus();
    for (const top of [1e6, 0, 1e6]) {
      scrollTo(list, top);
      expect(document.activeElement).toBe(row);
    }
    // Drawn at its own place, outside the window, with the window's rows one after another.
    const away = listed(view.container);
    expect(row.style.position).toBe("absolute");
    expect(parseFloat(row.style.top)).toBeCloseTo(3 * (away.gaps[0] / (away.numbers[1] - 1)));
    expect(away.numbers.slice(1)).toEqual(away.numbers.slice(1).map((_, i) => away.numbers[1] + i));
    scrollTo(list, 0);
    expect(row.style.position).toBe("");
    expect(document.activeElement).toBe(row);
  });

  it("scrolls the active hit into the list's view, marked as the selected option", () => {
    const hits = Array.from({ length: 300 }, (_, i) => hit(i, `ctx${i}`));
    const { props, view } = setup({ hits, query: "ctx", active: 0 });
    view.rerender(<SearchPanel {...props} active={250} />);
    const { rows } = listed(view.container);
    const active = rows.find((row) => row.classList.contains("active"))!;
    expect([active.getAttribute("aria-posinset"), active.getAttribute("aria-selected")]).toEqual(["251", "true"]);
    expect(rows.filter((row) => row.getAttribute("aria-selected") === "true")).toHaveLength(1);
  });

  it("disables the step buttons without hits", () => {
    const { view } = setup();
    view.container
      .querySelectorAll(".search-steps button")
      .forEach((b) => expect((b as HTMLButtonElement).disabled).toBe(true));
  });
});
