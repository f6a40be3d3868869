import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Rgb } from "../../engine/editPlan";
import { hsvToRgb, rgbToHsv } from "./colorMath";
import { ColorPicker } from "./ColorPicker";
import { popoverPosition } from "./placement";

const anchor = { left: 600, top: 40, right: 630, bottom: 70 };

function setup(color: Rgb = [10, 20, 30], palette: Rgb[] = []) {
  const onPick = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <div>
      <button type="button">outside</button>
      <ColorPicker anchor={anchor} color={color} palette={palette} onPick={onPick} onClose={onClose} />
    </div>,
  );
  return { onPick, onClose, view };
}

describe("ColorPicker", () => {
  afterEach(cleanup);

  it.each([
    ["#00ff00", [0, 255, 0]],
    ["00FF00", [0, 255, 0]],
  ])("picks %s from the code field", (text, color) => {
    const { onPick } = setup();
    fireEvent.change(screen.getByLabelText("Код цвета"), { target: { value: text } });
    expect(onPick).toHaveBeenCalledWith(color);
  });

  it("picks nothing for a short code", () => {
    const { onPick } = setup();
    fireEvent.change(screen.getByLabelText("Код цвета"), { target: { value: "#0f0" } });
    expect(onPick).not.toHaveBeenCalled();
  });

  it("clamps a typed channel and commits an empty one as 0", () => {
    const { onPick } = setup();
    const r = screen.getByLabelText("R");
    fireEvent.change(r, { target: { value: "300" } });
    fireEvent.blur(r);
    expect(onPick).toHaveBeenLastCalledWith([255, 20, 30]);
    const g = screen.getByLabelText("G");
    fireEvent.change(g, { target: { value: "" } });
    fireEvent.blur(g);
    expect(onPick).toHaveBeenLastCalledWith([10, 0, 30]);
  });

  it("names a RAL Classic colour with no fan open", () => {
    setup([204, 6, 5]);
    expect(screen.getByText("RAL 3020")).toBeTruthy();
  });

  it("searches an open fan and shows the approximation note", { timeout: 20000 }, () => {
    const { onPick, view } = setup();
    fireEvent.click(screen.getByRole("button", { name: "RAL Classic" }));
    fireEvent.change(screen.getByLabelText("Поиск: код цвета…"), { target: { value: "9010" } });
    const chips = view.container.querySelectorAll(".color-fan-chips .color-chip");
    expect(chips).toHaveLength(1);
    fireEvent.click(chips[0]);
    expect(onPick).toHaveBeenCalledWith([255, 255, 255]);
    expect(view.container.querySelector(".color-fan-note")!.textContent).toBe(
      "Значения приближены к sRGB — печатный цвет задаёт веер",
    );
  });

  it("says how many of a large fan are shown", { timeout: 20000 }, () => {
    const { view } = setup();
    fireEvent.click(screen.getByRole("button", { name: "RAL Design" }));
    fireEvent.change(screen.getByLabelText("Поиск: код цвета…"), { target: { value: "ral" } });
    expect(view.container.querySelectorAll(".color-fan-chips .color-chip")).toHaveLength(400);
    expect(view.container.querySelector(".color-fan-note")!.textContent).toMatch(/^Показаны первые 400 из \d{4}\. /);
  });

  it("closes on Escape and on a press outside, not on a press inside", () => {
    const { onClose } = setup();
    fireEvent.pointerDown(screen.getByLabelText("Код цвета"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByRole("button", { name: "outside" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("Escape in a field being typed in puts the field back and leaves the picker open; a second Escape closes it", () => {
    const { onClose, onPick } = setup();
    const g = screen.getByLabelText("G");
    g.focus();
    fireEvent.change(g, { target: { value: "99" } });
    expect((g as HTMLInputElement).value).toBe("99");
    fireEvent.keyDown(g, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    expect((g as HTMLInputElement).value).toBe("20");
    fireEvent.keyDown(g, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.blur(g);
    expect(onPick).not.toHaveBeenCalled();
  });

  it("follows a press on the square until the release, kept within the square, while the button is down", () => {
    const { onPick, view } = setup();
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
      left: 100,
      top: 200,
      width: 200,
      height: 100,
    } as DOMRect);
    const h = rgbToHsv([10, 20, 30]).h;
    fireEvent.pointerDown(view.container.querySelector(".color-square")!, { button: 0, clientX: 150, clientY: 250 });
    expect(onPick).toHaveBeenLastCalledWith(hsvToRgb({ h, s: 0.25, v: 0.5 }));
    fireEvent.pointerMove(window, { buttons: 1, clientX: 900, clientY: 900 });
    expect(onPick).toHaveBeenLastCalledWith(hsvToRgb({ h, s: 1, v: 0 }));
    fireEvent.pointerMove(window, { buttons: 0, clientX: 100, clientY: 200 });
    expect(onPick).toHaveBeenCalledTimes(2);
    fireEvent.pointerUp(window, { clientX: 100, clientY: 200 });
    fireEvent.pointerMove(window, { buttons: 1, clientX: 100, clientY: 200 });
    expect(onPick).toHaveBeenCalledTimes(2);
    vi.restoreAllMocks();
  });

  it("offers the palette as chips", () => {
    const { onPick } = setup([1, 2, 3], [[214, 40, 32]]);
    fireEvent.click(screen.getByRole("button", { name: "#D62820" }));
    expect(onPick).toHaveBeenCalledWith([214, 40, 32]);
  });
});

describe("popover placement", () => {
  const win = { width: 1000, height: 700 };
  it("opens left of the button, or to its right near the left edge, inside the window", () => {
    expect(popoverPosition(anchor, win)).toEqual({ left: 342, top: 76 });
    expect(popoverPosition({ left: 20, top: 40, right: 50, bottom: 70 }, win).left).toBe(60);
    expect(popoverPosition({ left: 600, top: 640, right: 630, bottom: 690 }, win).top).toBe(312);
    expect(popoverPosition({ left: 600, top: 0, right: 630, bottom: 10 }, { width: 1000, height: 200 }).top).toBe(8);
  });
});
