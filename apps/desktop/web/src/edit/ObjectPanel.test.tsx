import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ObjectGroup } from "./grouping";
import { message, SaidError } from "../i18n";
import { ObjectPanel, type ObjectPanelProps } from "./ObjectPanel";

const line: ObjectGroup = {
  members: [3, 4],
  kind: "text",
  text: "Hello",
  font: "Arial",
  fill: { color: [0, 0, 0], alpha: 255 },
  x: 100,
  y: 700,
  width: 80,
  height: 12,
};
const fonts = [
  { path: "/f/dejavu.ttf", name: "DejaVu Sans", cyrillic: true },
  { path: "/f/latin.ttf", name: "Latin", style: "Bold", cyrillic: false },
];

function setup(over: Partial<ObjectPanelProps> = {}) {
  const props: ObjectPanelProps = {
    group: line,
    page: { widthPt: 600, heightPt: 800, rotationDeg: 0 },
    repertoire: { Arial: "Helo" },
    systemFonts: fonts,
    onLoadFont: vi.fn(async (path: string) => ({ name: path, bytes: [1] })),
    onRetype: vi.fn(async () => true),
    hidden: false,
    onSetText: vi.fn(),
    onSetFill: vi.fn(),
    onSetStroke: vi.fn(),
    onResize: vi.fn(),
    onMoveTo: vi.fn(),
    onHide: vi.fn(),
    onRestore: vi.fn(),
    onUndo: vi.fn(),
    canUndo: false,
    onClose: vi.fn(),
    ...over,
  };
  return { props, ...render(<ObjectPanel {...props} />) };
}

const commit = (label: string, text: string) => {
  const input = screen.getByLabelText(label);
  fireEvent.focus(input);
  fireEvent.change(input, { target: { value: text } });
  fireEvent.blur(input);
};

afterEach(cleanup);

describe("ObjectPanel", () => {
  it("without a group shows the hint only", () => {
    setup({ group: null });
    expect(screen.getByText("Элемент")).toBeTruthy();
    expect(screen.queryByLabelText("X")).toBeNull();
  });

  it("commits number fields with a comma, ignores unchanged and too small values", () => {
    const { props } = setup();
    commit("Ширина", "12,5");
    expect(props.onResize).toHaveBeenCalledWith(12.5, 12);
    commit("Высота", "0.05");
    commit("X", "100");
    expect(props.onResize).toHaveBeenCalledTimes(1);
    expect(props.onMoveTo).not.toHaveBeenCalled();
    commit("Y", "650");
    expect(props.onMoveTo).toHaveBeenCalledWith(100, 650);
  });

  it("Escape restores the shown value and commits nothing; Enter commits", async () => {
    const { props } = setup();
    const input = screen.getByLabelText("X") as HTMLInputElement;
    input.focus();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "300" } });
    await act(async () => {
      fireEvent.keyDown(input, { key: "Escape" });
      await Promise.resolve();
    });
    fireEvent.blur(input);
    expect(input.value).toBe("100");
    expect(props.onMoveTo).not.toHaveBeenCalled();
    input.focus();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "120" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(props.onMoveTo).toHaveBeenCalledWith(120, 700);
  });

  it("speaks of the page as shown on a turned page and sends unrotated boxes", () => {
    const { props } = setup({ page: { widthPt: 600, heightPt: 800, rotationDeg: 90 } });
    // At 90 degrees the shown x is the unrotated y.
    expect((screen.getByLabelText("X") as HTMLInputElement).value).toBe("700");
    commit("X", "650");
    expect(props.onMoveTo).toHaveBeenCalledWith(100, 650);
    commit("Ширина", "24");
    expect(props.onResize).toHaveBeenCalledWith(80, 24);
  });

  it("a text the document refuses says why under the button, and the text typed stays", async () => {
    const reason = message("Правка не применена: {reason}", { reason: "в шрифте этого текста нет таких знаков" });
    const { props } = setup({ onSetText: vi.fn(async () => Promise.reject(new SaidError(reason))) });
    const area = screen.getByRole("textbox", { name: "Текст" });
    fireEvent.change(area, { target: { value: "Hole" } });
    await act(async () => void fireEvent.click(screen.getByText("Применить текст")));
    expect(props.onSetText).toHaveBeenCalledWith("Hole");
    expect(screen.getByText("Правка не применена: в шрифте этого текста нет таких знаков")).toBeTruthy();
    expect((area as HTMLTextAreaElement).value).toBe("Hole");
  });

  it("applies a text the font can draw, and asks for a font when it cannot", async () => {
    const { props } = setup();
    const area = screen.getByRole("textbox", { name: "Текст" });
    fireEvent.change(area, { target: { value: "Hole" } });
    fireEvent.click(screen.getByText("Применить текст"));
    expect(props.onSetText).toHaveBeenCalledWith("Hole");

    fireEvent.change(area, { target: { value: "Привет" } });
    expect(screen.getByText(/В шрифте документа нет:/)).toBeTruthy();
    const options = [...(screen.getByLabelText("Набрать шрифтом") as HTMLSelectElement).options].map(
      (o) => o.textContent,
    );
    expect(options).toEqual(["Выберите шрифт", "DejaVu Sans"]);
    const button = screen.getByText("Набрать заново этим шрифтом") as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Набрать шрифтом"), { target: { value: "/f/dejavu.ttf" } });
    await act(async () => fireEvent.click(button));
    expect(props.onLoadFont).toHaveBeenCalledWith("/f/dejavu.ttf");
    expect(props.onRetype).toHaveBeenCalledWith("Привет", { name: "/f/dejavu.ttf", bytes: [1] });
  });

  it.each([
    ["Привет", /кириллицы нет вовсе/, /знаков/],
    ["Hello A", /и знаков A в нём нет/, /кириллиц/],
  ])("the hint for %s names what the document's font lacks", (draft, says, never) => {
    setup();
    fireEvent.change(screen.getByRole("textbox", { name: "Текст" }), { target: { value: draft } });
    const warning = screen.getByText(/В шрифте документа нет:/).closest("p")!;
    expect(warning.textContent).toMatch(says);
    expect(warning.textContent).not.toMatch(never);
  });

  it("a line with a replacement character can only be retyped; a failure shows its message", async () => {
    const onRetype = vi.fn(async () => {
      throw new Error("в шрифте нет знаков");
    });
    setup({ group: { ...line, text: "H\uFFFDllo" }, onRetype });
    expect(screen.queryByText("Применить текст")).toBeNull();
    fireEvent.change(screen.getByLabelText("Набрать шрифтом"), { target: { value: "/f/latin.ttf" } });
    await act(async () => fireEvent.click(screen.getByText("Набрать заново этим шрифтом")));
    expect(screen.getByText("в шрифте нет знаков")).toBeTruthy();
  });

  it("a missing stroke is set black and opaque with width 1; hiding and restoring", () => {
    const { props, rerender } = setup();
    fireEvent.click(screen.getByText("нет"));
    expect(props.onSetStroke).toHaveBeenCalledWith([0, 0, 0], 255, 1);
    fireEvent.click(screen.getByText("Убрать"));
    expect(props.onHide).toHaveBeenCalled();
    rerender(<ObjectPanel {...props} hidden canUndo />);
    fireEvent.click(screen.getByText("Вернуть"));
    fireEvent.click(screen.getByText("Отменить правку"));
    expect(props.onRestore).toHaveBeenCalled();
    expect(props.onUndo).toHaveBeenCalled();
  });
});
