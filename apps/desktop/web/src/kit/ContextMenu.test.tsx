import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenu, type ContextMenuItem } from "./ContextMenu";
import { nextFocus, placeMenu } from "./menuPlacement";

afterEach(cleanup);

describe("placing the menu", () => {
  const view = { width: 1000, height: 700 };
  const menu = { width: 200, height: 150 };
  it.each([
    ["at the press when it fits", { x: 100, y: 80 }, { left: 100, top: 80 }],
    ["20 px from the right edge: ends 8 px from it", { x: 980, y: 80 }, { left: 792, top: 80 }],
    ["near the bottom: moved up", { x: 100, y: 690 }, { left: 100, top: 542 }],
    ["never closer than 8 px to the top left", { x: 2, y: -5 }, { left: 8, top: 8 }],
  ])("%s", (_, press, place) => {
    expect(placeMenu(press, menu, view)).toEqual(place);
  });

  it("keeps 8 px from the top left when the menu is larger than the window", () => {
    expect(placeMenu({ x: 50, y: 50 }, { width: 1200, height: 900 }, view)).toEqual({ left: 8, top: 8 });
  });
});

describe("menu keys", () => {
  it.each([
    ["ArrowDown", 0, 1],
    ["ArrowDown", 2, 0],
    ["ArrowUp", 0, 2],
    ["ArrowUp", -1, 2],
    ["ArrowDown", -1, 0],
    ["Home", 2, 0],
    ["End", 0, 2],
    ["Tab", 1, null],
  ])("%s from %i goes to %s of three", (key, from, to) => {
    expect(nextFocus(key, from, 3)).toBe(to);
  });
});

describe("ContextMenu", () => {
  afterEach(() => vi.restoreAllMocks());

  const items = (pick = vi.fn()): ContextMenuItem[] => [
    { label: "Копировать", keys: "Ctrl+C", disabled: true, onPick: pick },
    { label: "Найти это в документе", onPick: pick },
    "sep",
    { label: "Печать", keys: "Ctrl+P", onPick: pick },
    { label: "Свойства документа", onPick: pick },
    { label: "Снимок области", disabled: true, onPick: pick },
  ];

  const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
  const item = (label: string) =>
    [...document.querySelectorAll<HTMLButtonElement>("[role=menuitem]")].find((b) => b.textContent?.startsWith(label))!;

  it("focuses the first enabled item and moves over enabled items only, wrapping", () => {
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => undefined} />);
    const menu = screen.getByRole("menu");
    expect(menu.className).toBe("context-menu");
    expect(menu.querySelectorAll(".context-sep")).toHaveLength(1);
    expect(document.activeElement?.textContent).toBe("Найти это в документе");
    press("ArrowUp");
    expect(document.activeElement?.textContent).toBe("Свойства документа");
    press("ArrowDown");
    expect(document.activeElement?.textContent).toBe("Найти это в документе");
    press("End");
    expect(document.activeElement?.textContent).toBe("Свойства документа");
    press("Home");
    expect(document.activeElement?.textContent).toBe("Найти это в документе");
  });

  it("shows the shortcut beside the label", () => {
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => undefined} />);
    expect(item("Печать").textContent).toBe("ПечатьCtrl+P");
  });

  it("closes first, then runs the chosen item", () => {
    const order: string[] = [];
    const pick = vi.fn(() => order.push("pick"));
    render(<ContextMenu x={10} y={10} items={items(pick)} onClose={() => order.push("close")} />);
    fireEvent.click(item("Печать"));
    expect(order).toEqual(["close", "pick"]);
  });

  it("closes on a press outside, a wheel turn, a resize and Escape, not on a press inside", () => {
    const onClose = vi.fn();
    render(
      <div>
        <p>outside</p>
        <ContextMenu x={10} y={10} items={items()} onClose={onClose} />
      </div>,
    );
    fireEvent.pointerDown(screen.getByRole("menu"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText("outside"));
    fireEvent.wheel(window);
    fireEvent(window, new Event("resize"));
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(4);
  });

  it("suppresses its own context menu", () => {
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => undefined} />);
    expect(fireEvent.contextMenu(screen.getByRole("menu"))).toBe(false);
  });

  it("is moved inside the window once its size is known, and again when the press moves", () => {
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(200);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(150);
    const right = window.innerWidth - 20;
    const { rerender } = render(<ContextMenu x={right} y={30} items={items()} onClose={() => undefined} />);
    const menu = screen.getByRole("menu");
    expect([menu.style.left, menu.style.top]).toEqual([`${window.innerWidth - 208}px`, "30px"]);
    act(() => rerender(<ContextMenu x={40} y={window.innerHeight} items={items()} onClose={() => undefined} />));
    expect([menu.style.left, menu.style.top]).toEqual(["40px", `${window.innerHeight - 158}px`]);
  });

  it("is measured at its own size, not squeezed at a press by the right edge, and then shown", () => {
    // As a fixed box does: at the press only the room to the window's right edge is left for it.
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      const left = parseFloat(this.style.left) || 0;
      return Math.min(240, window.innerWidth - left);
    });
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(150);
    render(<ContextMenu x={window.innerWidth - 30} y={30} items={items()} onClose={() => undefined} />);
    const menu = screen.getByRole("menu");
    expect([menu.style.left, menu.style.top]).toEqual([`${window.innerWidth - 248}px`, "30px"]);
    expect(menu.style.visibility).toBe("");
  });

  it("keeps its place when the tab draws again with new items", () => {
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(200);
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(150);
    const right = window.innerWidth - 20;
    const { rerender } = render(<ContextMenu x={right} y={30} items={items()} onClose={() => undefined} />);
    act(() => rerender(<ContextMenu x={right} y={30} items={items()} onClose={() => undefined} />));
    const menu = screen.getByRole("menu");
    expect([menu.style.left, menu.style.top]).toEqual([`${window.innerWidth - 208}px`, "30px"]);
  });

  it("takes the focus once shown, as a browser refuses it to a menu hidden for measuring, and gives it back on closing", () => {
    const focus = HTMLElement.prototype.focus;
    vi.spyOn(HTMLElement.prototype, "focus").mockImplementation(function (this: HTMLElement, options?: FocusOptions) {
      if (this.closest<HTMLElement>("[style*='visibility: hidden']")) return;
      focus.call(this, options);
    });
    const page = document.createElement("div");
    page.tabIndex = 0;
    document.body.append(page);
    page.focus();
    const { unmount } = render(<ContextMenu x={10} y={10} items={items()} onClose={() => undefined} />);
    expect(document.activeElement?.textContent).toBe("Найти это в документе");
    unmount();
    expect(document.activeElement).toBe(page);
    page.remove();
  });
});
