import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Sidebar, type SidebarProps } from "./Sidebar";

afterEach(cleanup);

const props = (counts: SidebarProps["counts"]): SidebarProps => ({
  mode: "thumbs",
  onMode: vi.fn(),
  onHide: vi.fn(),
  layout: "continuous",
  onLayout: vi.fn(),
  counts,
});

const outlineItem = () => screen.getByRole("menuitemradio", { name: /Оглавление/ });

describe("the side column's menu", () => {
  it.each([
    ["not yet answered", null, false],
    ["answered with entries", 4, false],
    ["answered with none", 0, true],
  ])("tags the outline empty only when the document has none (%s)", (_, outline, tagged) => {
    render(<Sidebar {...props({ outline, notes: 1 })} />);
    fireEvent.click(screen.getByRole("button", { name: "Миниатюры" }));
    expect(outlineItem().textContent?.includes("пусто")).toBe(tagged);
  });

  it("is worked by keys like the other menus: the checked item first, the arrows, Escape back to the control", () => {
    const p = props({ outline: 2, notes: 0 });
    render(<Sidebar {...p} />);
    const control = screen.getByRole("button", { name: "Миниатюры" });
    fireEvent.click(control);
    const items = Array.from(screen.getByRole("menu").querySelectorAll("button"));
    expect(document.activeElement?.textContent).toContain("Миниатюры");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement).toBe(outlineItem());
    fireEvent.keyDown(document.activeElement!, { key: "End" });
    expect(document.activeElement).toBe(items[items.length - 1]);
    fireEvent.keyDown(document.activeElement!, { key: "Home" });
    expect(document.activeElement?.textContent).toBe("Скрыть боковое меню");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowUp" });
    expect(document.activeElement).toBe(items[items.length - 1]);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(control);

    fireEvent.click(control);
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    fireEvent.click(document.activeElement!);
    expect(p.onMode).toHaveBeenCalledWith("outline");
    expect(document.activeElement).toBe(control);
  });
});
