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
    act(() => vi.advanceTimersByTime(200));
    fireEvent.change(field, { target: { value: "ab" } });
    act(() => vi.advanceTimersByTime(200));
    fireEvent.change(field, { target: { value: "abc" } });
    act(() => vi.advanceTimersByTime(249));
    expect(props.onQueryChange).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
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
    act(() => vi.advanceTimersByTime(250));
    fireEvent.change(typedThenClosed.field, { target: { value: "Zebrafish" } });
    typedThenClosed.view.unmount();
    expect(vi.mocked(typedThenClosed.props.onQueryChange).mock.calls).toEqual([["Zebr"], ["Zebrafish"]]);
    act(() => vi.advanceTimersByTime(1000));
    expect(typedThenClosed.props.onQueryChange).toHaveBeenCalledTimes(2);

    const settled = setup({ query: "old" });
    fireEvent.change(settled.field, { target: { value: "new" } });
    act(() => vi.advanceTimersByTime(250));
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
    expect(buttons).toHaveLength(300);
    expect(buttons[299].querySelector(".search-context")!.textContent).toBe("ctx299");
    expect(buttons[4].querySelector(".search-page")!.textContent).toBe("с. 2");
    fireEvent.click(buttons[4]);
    expect(props.onPick).toHaveBeenCalledWith(4);
  });

  it("disables the step buttons without hits", () => {
    const { view } = setup();
    view.container
      .querySelectorAll(".search-steps button")
      .forEach((b) => expect((b as HTMLButtonElement).disabled).toBe(true));
  });
});
