import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { OverflowRow, type RowItem } from "./OverflowRow";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// jsdom lays nothing out: each tool is 100 px wide, the control 60, the row 330.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(330);
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const width = this.classList.contains("more") ? 60 : 100;
    return { width, height: 30, left: 0, top: 0, right: width, bottom: 30, x: 0, y: 0, toJSON: () => null } as DOMRect;
  });
});

const tools = (picked: string[]): RowItem[] =>
  ["A", "B", "C", "D"].map((name) => ({
    key: name,
    node: (
      <button type="button" onClick={() => picked.push(name)}>
        {name}
      </button>
    ),
  }));

describe("OverflowRow", () => {
  it("keeps the first tools that fit in the row and lists the rest, in order, behind 'Ещё'", () => {
    render(<OverflowRow className="tools" items={tools([])} />);
    const row = document.querySelector(".tools")!;
    const inRow = [...row.querySelectorAll(":scope > .row-slot button")].map((b) => b.textContent);
    expect(inRow).toEqual(["A", "B"]);
    const listed = [...row.querySelectorAll(".more-menu button")].map((b) => b.textContent);
    expect(listed).toEqual(["C", "D"]);
    expect(screen.getByRole("menu", { hidden: true }).hidden).toBe(true);
  });

  it("in a hidden tab (nothing laid out) puts nothing behind 'Ещё': it is measured once shown", () => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(0);
    render(<OverflowRow className="tools" items={tools([])} />);
    const row = document.querySelector(".tools")!;
    const inRow = [...row.querySelectorAll(":scope > .row-slot button")].map((b) => b.textContent);
    expect(inRow).toEqual(["A", "B", "C", "D"]);
  });

  it("opens on a click, runs the picked tool and closes; Escape closes it without reaching the window", () => {
    const picked: string[] = [];
    render(<OverflowRow className="tools" items={tools(picked)} />);
    const more = screen.getByRole("button", { name: /Ещё/ });
    fireEvent.click(more);
    expect(more.getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(screen.getByRole("menuitem", { name: "D" }));
    expect(picked).toEqual(["D"]);
    expect(screen.getByRole("menu", { hidden: true }).hidden).toBe(true);

    const windowKeys = vi.fn((event: KeyboardEvent) => event.defaultPrevented);
    window.addEventListener("keydown", windowKeys);
    fireEvent.click(more);
    fireEvent.keyDown(screen.getByRole("menuitem", { name: "C" }), { key: "Escape" });
    window.removeEventListener("keydown", windowKeys);
    expect(screen.getByRole("menu", { hidden: true }).hidden).toBe(true);
    expect(windowKeys).toHaveReturnedWith(true);
  });

  it("keeps the main action in the row ahead of the tools before it", () => {
    const items = tools([]);
    items[2] = { ...items[2], keep: true };
    render(<OverflowRow className="tools" items={items} />);
    const inRow = [...document.querySelectorAll(".tools > .row-slot button")].map((b) => b.textContent);
    expect(inRow).toEqual(["A", "C"]);
  });

  it("shows every tool and no control when they all fit", () => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(500);
    render(<OverflowRow className="tools" items={tools([])} />);
    expect(document.querySelectorAll(".tools > .row-slot").length).toBe(4);
    expect(screen.queryByRole("button", { name: /Ещё/ })).toBeNull();
  });

  it("is used from the keys: opens on its first item, moves by the arrows, and gives the focus back to its control", () => {
    const picked: string[] = [];
    const items = tools(picked);
    items[3] = {
      key: "D",
      node: (
        <button type="button" aria-pressed={true}>
          D
        </button>
      ),
    };
    render(<OverflowRow className="tools" items={items} />);
    const more = screen.getByRole("button", { name: /Ещё/ });
    more.focus();
    fireEvent.click(more);
    const menu = screen.getByRole("menu");
    expect(document.activeElement).toBe(screen.getByRole("menuitem", { name: "C" }));
    expect(screen.getByRole("menuitemcheckbox", { name: "D" }).getAttribute("aria-checked")).toBe("true");
    expect(menu.querySelectorAll("[role=none]").length).toBe(2);
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("D");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowDown" });
    expect(document.activeElement?.textContent).toBe("C");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(menu.hidden).toBe(true);
    expect(document.activeElement).toBe(more);

    fireEvent.click(more);
    fireEvent.click(document.activeElement!);
    expect(picked).toEqual(["C"]);
    expect(menu.hidden).toBe(true);
    expect(document.activeElement).toBe(more);
  });
});
