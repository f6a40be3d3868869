import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readWidth, ToolSettings, type ToolSettingsProps } from "./ToolSettings";

function setup(overrides: Partial<ToolSettingsProps> = {}) {
  const props: ToolSettingsProps = {
    tool: "draw",
    editingPlaced: false,
    color: [214, 40, 32],
    onColor: vi.fn(),
    custom: false,
    brush: "pen",
    onBrush: vi.fn(),
    penWidth: 1.8,
    onPenWidth: vi.fn(),
    ...overrides,
  };
  return { props, view: render(<ToolSettings {...props} />) };
}

describe("ToolSettings", () => {
  afterEach(cleanup);

  it.each([
    ["0", null],
    ["30", 24],
    ["1,5", 1.5],
    ["0.2", 0.5],
    ["", null],
    [".", null],
  ])("reads the width %j as %j", (text, width) => {
    expect(readWidth(text)).toBe(width);
  });

  it("asks for a tool when none is on, and tells what a cover does", () => {
    setup({ tool: null });
    expect(screen.getByText("Выберите инструмент во второй полосе или пометку на странице")).toBeTruthy();
    cleanup();
    setup({ tool: "cover" });
    expect(screen.getByText("Убирает текст из файла, а не закрашивает его. На скане только закрасит.")).toBeTruthy();
  });

  it("offers the brushes, the pen palette and the width for drawing", () => {
    const { props, view } = setup();
    fireEvent.click(screen.getByRole("button", { name: /Маркер/ }));
    expect(props.onBrush).toHaveBeenCalledWith("marker");
    expect(view.container.querySelectorAll(".tool-swatch")).toHaveLength(6);
    fireEvent.click(screen.getByRole("button", { name: "Синий" }));
    expect(props.onColor).toHaveBeenCalledWith([30, 96, 200]);
    const field = screen.getAllByLabelText("Толщина линии")[1] as HTMLInputElement;
    expect(field.value).toBe("1.8");
    fireEvent.change(field, { target: { value: "30" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(props.onPenWidth).toHaveBeenCalledWith(24);
    fireEvent.doubleClick(screen.getByRole("slider"));
    expect(props.onPenWidth).toHaveBeenLastCalledWith(1.8);
  });

  it("hides the brushes while a drawing is selected, and tags the bar", () => {
    setup({ editingPlaced: true });
    expect(screen.queryByRole("group", { name: "Кисть" })).toBeNull();
    expect(screen.getByText("выделено")).toBeTruthy();
    expect(screen.getByText("Потяните, чтобы подвинуть; Delete — снять")).toBeTruthy();
  });

  it("opens the colour picker from the custom colour button", () => {
    const { view } = setup({ tool: "highlight", color: [1, 2, 3], custom: true });
    expect(view.container.querySelectorAll(".tool-swatch")).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "Свой цвет" }));
    expect(view.container.querySelector(".color-picker")).not.toBeNull();
    expect(view.container.querySelectorAll(".color-chips .color-chip")).toHaveLength(5);
  });
});
