import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Crop, Numbering } from "../../engine/editPlan";
import { DialogOverlay } from "../../kit/DialogOverlay";
import { defaultCrop, defaultNumbering } from "../../workspace/pageSettings";
import { CropDialog } from "./CropDialog";
import { NumberingDialog } from "./NumberingDialog";
import { PasswordPrompt } from "./PasswordPrompt";
import { WatermarkDialog } from "./WatermarkDialog";
import {
  angleEntry,
  cropMarginEntry,
  fromEntry,
  opacityEntry,
  sizeEntry,
  startEntry,
  toEntry,
  watermarkWidthEntry,
} from "./entries";

afterEach(cleanup);

const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe("dialog entries", () => {
  it.each([
    ["size 0 keeps", sizeEntry(10, "0"), 10],
    ["size empty keeps", sizeEntry(10, ""), 10],
    ["size -3 is 4", sizeEntry(10, "-3"), 4],
    ["start 2.5 is whole", startEntry("2.5"), 3],
    ["start empty is 1", startEntry(""), 1],
    ["start -4 is 1", startEntry("-4"), 1],
    ["crop 60 % is 45 %", cropMarginEntry("60"), 0.45],
    ["crop 12,5 %", cropMarginEntry("12,5"), 0.125],
    ["width empty is 70 %", watermarkWidthEntry(""), 0.7],
    ["width 5 % is 10 %", watermarkWidthEntry("5"), 0.1],
    ["angle empty is 0", angleEntry(""), 0],
    ["density 0 is 18 %", opacityEntry("0"), 0.18],
  ])("%s", (_name, got, expected) => {
    expect(got).toBeCloseTo(expected);
  });

  it("a first page past the last raises it; a last page before the first lowers it; both whole and within the plan", () => {
    expect(fromEntry({ from: 0, to: 2 }, "5", 9)).toEqual({ from: 4, to: 4 });
    expect(toEntry({ from: 4, to: 8 }, "2.4", 9)).toEqual({ from: 1, to: 1 });
    expect(fromEntry({ from: 0, to: 8 }, "99", 9)).toEqual({ from: 8, to: 8 });
    expect(fromEntry({ from: 3, to: 8 }, "", 9)).toEqual({ from: 0, to: 8 });
  });
});

describe("numbering dialog", () => {
  it("sends every change with the whole settings, whole numbers only", () => {
    const onChange = vi.fn<(n: Numbering | null) => void>();
    render(<NumberingDialog numbering={null} pageCount={6} onChange={onChange} onClose={() => undefined} />);
    expect(screen.getByRole("button", { name: "Пронумеровать" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Убрать нумерацию" })).toBeNull();
    type("Начать с", "2.5");
    expect(onChange).toHaveBeenLastCalledWith({ ...defaultNumbering(6), start: 3 });
    fireEvent.click(screen.getByRole("button", { name: "Снизу справа" }));
    expect(onChange).toHaveBeenLastCalledWith({ ...defaultNumbering(6), place: "bottomRight" });
  });

  it("Escape in a field puts its setting back and keeps the dialog; the next Escape closes it", () => {
    const onChange = vi.fn<(n: Numbering | null) => void>();
    const onClose = vi.fn();
    const numbering = { ...defaultNumbering(6), sizePt: 12 };
    render(
      <DialogOverlay onClose={onClose}>
        <NumberingDialog numbering={numbering} pageCount={6} onChange={onChange} onClose={onClose} />
      </DialogOverlay>,
    );
    const size = screen.getByLabelText<HTMLInputElement>("Кегль");
    act(() => size.focus());
    type("Кегль", "20,5");
    expect(onChange).toHaveBeenLastCalledWith({ ...numbering, sizePt: 20.5 });
    fireEvent.keyDown(size, { key: "Escape" });
    expect(onChange).toHaveBeenLastCalledWith(numbering);
    expect(onClose).not.toHaveBeenCalled();
    expect(size.value).toBe("12");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("with a numbering: 'Готово' sends it and closes, 'Убрать нумерацию' sends null", () => {
    const onChange = vi.fn();
    const onClose = vi.fn();
    const numbering = { ...defaultNumbering(4), format: "- {n} -" };
    render(<NumberingDialog numbering={numbering} pageCount={4} onChange={onChange} onClose={onClose} />);
    expect(screen.getByRole("button", { name: "- 1 -" }).className).toBe("active");
    fireEvent.click(screen.getByRole("button", { name: "Готово" }));
    expect(onChange).toHaveBeenLastCalledWith(numbering);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Убрать нумерацию" }));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });
});

describe("crop dialog", () => {
  const page = { width: 595, height: 842 };

  it("'Обрезать' stays disabled while every margin is 0 and 'По содержимому' is off", () => {
    render(<CropDialog crop={null} pageCount={3} page={page} onChange={() => undefined} onClose={() => undefined} />);
    expect((screen.getByRole("button", { name: "Обрезать" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Останется 210×297 мм")).toBeTruthy();
  });

  it("45 % on the left and right leaves 10 %: accepted, no warning", () => {
    const onChange = vi.fn<(c: Crop | null) => void>();
    const crop = { ...defaultCrop(3), left: 0.45, right: 0.45 };
    render(<CropDialog crop={crop} pageCount={3} page={page} onChange={onChange} onClose={() => undefined} />);
    expect((screen.getByRole("button", { name: "Готово" }) as HTMLButtonElement).disabled).toBe(false);
    expect(screen.queryByText("Поля больше самого листа: от страницы ничего не осталось бы.")).toBeNull();
    expect(screen.getByText("Останется 21×297 мм")).toBeTruthy();
    type(/^Сверху/, "10");
    expect(onChange).toHaveBeenLastCalledWith({ ...crop, top: 0.1 });
  });

  it("with a crop: 'Готово' sends it and closes, as the numbering dialog's does", () => {
    const onChange = vi.fn<(c: Crop | null) => void>();
    const onClose = vi.fn();
    const crop = { ...defaultCrop(3), left: 0.1 };
    render(<CropDialog crop={crop} pageCount={3} page={page} onChange={onChange} onClose={onClose} />);
    fireEvent.click(screen.getByRole("button", { name: "Готово" }));
    expect(onChange).toHaveBeenLastCalledWith(crop);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("watermark dialog", () => {
  it("applies the draft only from the main button; a blank text cannot be applied", () => {
    const onApply = vi.fn();
    render(
      <WatermarkDialog
        watermark={null}
        busy={false}
        onApply={onApply}
        onRemove={() => undefined}
        onClose={() => undefined}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Образец" }));
    type("Ширина, %", "");
    expect(onApply).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Поставить" }));
    expect(onApply).toHaveBeenCalledWith({
      text: "Образец",
      width: 0.7,
      angle: 30,
      opacity: 0.18,
      color: [40, 40, 40],
    });
    fireEvent.change(screen.getByLabelText("Надпись"), { target: { value: "  " } });
    expect((screen.getByRole("button", { name: "Поставить" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("password prompt", () => {
  it("says when the password was wrong and ignores an empty one", () => {
    const onSubmit = vi.fn();
    render(
      <PasswordPrompt
        prompt={{ input: { kind: "path", path: "/папка/a.pdf" }, mode: "replace", wrong: true }}
        busy={false}
        onSubmit={onSubmit}
        onCancel={() => undefined}
      />,
    );
    expect(screen.getByText("Пароль к «a.pdf» не подошёл. Попробуйте ещё раз")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Открыть" }));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.change(screen.getByPlaceholderText("Пароль документа"), { target: { value: "тайна" } });
    fireEvent.click(screen.getByRole("button", { name: "Открыть" }));
    expect(onSubmit).toHaveBeenCalledWith("тайна");
  });
});
