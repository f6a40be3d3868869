import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { stripTarget, TabStrip } from "./TabStrip";

describe("stripTarget", () => {
  it.each([
    ["ArrowRight", 2, 3, 0],
    ["ArrowRight", 0, 3, 1],
    ["ArrowLeft", 0, 3, 2],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    ["ArrowDown", 0, 3, null],
    ["Enter", 0, 3, null],
    ["ArrowRight", 0, 0, null],
  ] as const)("%s from tab %i of %i goes to %s", (key, at, count, expected) => {
    expect(stripTarget(key, at, count)).toBe(expected);
  });
});

describe("TabStrip", () => {
  const tabs = [1, 2, 3].map((id) => ({
    id,
    paths: null,
    title: `${id}.pdf — TavorinPDF`,
    склейка: false,
    blank: false,
  }));
  const setup = () => {
    const props = { onSelect: vi.fn(), onKeySelect: vi.fn(), onClose: vi.fn(), onAdd: vi.fn() };
    render(<TabStrip tabs={tabs} active={2} {...props} />);
    return props;
  };
  afterEach(cleanup);

  it("switches from the keys only without modifiers, and keeps a key that stays put from the page", () => {
    const props = setup();
    const active = screen.getByRole("tab", { selected: true });
    fireEvent.keyDown(active, { key: "ArrowRight", ctrlKey: true });
    fireEvent.keyDown(active, { key: "ArrowLeft", altKey: true });
    expect(props.onKeySelect).not.toHaveBeenCalled();
    expect(fireEvent.keyDown(active, { key: "ArrowRight" })).toBe(false);
    expect(props.onKeySelect).toHaveBeenLastCalledWith(3);
    expect(fireEvent.keyDown(active, { key: "Home" })).toBe(false);
    expect(props.onKeySelect).toHaveBeenLastCalledWith(1);
    expect(fireEvent.keyDown(active, { key: "Enter" })).toBe(true);
    expect(props.onKeySelect).toHaveBeenCalledTimes(2);
  });

  it("a left press selects, a middle press closes; the close button's press selects nothing", () => {
    const props = setup();
    const [first, , third] = screen.getAllByRole("tab");
    fireEvent.mouseDown(first, { button: 0 });
    expect(props.onSelect).toHaveBeenLastCalledWith(1);
    fireEvent.mouseDown(third, { button: 1 });
    expect(props.onClose).toHaveBeenLastCalledWith(3);
    const close = within(first).getByRole("button", { name: "Закрыть вкладку" });
    fireEvent.mouseDown(close, { button: 0 });
    fireEvent.click(close);
    expect(props.onSelect).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenLastCalledWith(1);
    fireEvent.click(screen.getByRole("button", { name: "Новая вкладка" }));
    expect(props.onAdd).toHaveBeenCalledTimes(1);
  });
});
