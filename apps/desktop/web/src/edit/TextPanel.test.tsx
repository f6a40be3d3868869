import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LangContext, message, SaidError } from "../i18n";
import { TextPanel, type TextPanelProps } from "./TextPanel";

const fonts = [
  { path: "/f/dejavu.ttf", name: "DejaVu Sans", cyrillic: true },
  { path: "/f/latin.ttf", name: "Latin", cyrillic: false },
];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(over: Partial<TextPanelProps> = {}) {
  const props: TextPanelProps = {
    systemFonts: fonts,
    documentFonts: [{ name: "Times", embedded: false }],
    onLoadFont: vi.fn(async (path: string) => ({ name: path, bytes: [1] })),
    onCheck: vi.fn(async () => ""),
    onPlace: vi.fn(async () => true),
    onClose: vi.fn(),
    ...over,
  };
  const panel = (lang: "ru" | "en") => (
    <LangContext.Provider value={lang}>
      <TextPanel {...props} />
    </LangContext.Provider>
  );
  const view = render(panel("ru"));
  const inLanguage = (lang: "ru" | "en") => view.rerender(panel(lang));
  return Object.assign(props, { inLanguage });
}

const type = (text: string) =>
  fireEvent.change(screen.getByPlaceholderText("Что написать"), { target: { value: text } });
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(300)));

afterEach(cleanup);

describe("TextPanel", () => {
  it("checks once typing rests, keeps the button off while letters are missing", async () => {
    const onCheck = vi.fn(async (_font: unknown, text: string) => (text.includes("ß") ? "ß" : ""));
    const props = setup({ onCheck });
    fireEvent.change(screen.getByLabelText("Шрифт"), { target: { value: "/f/latin.ttf" } });
    type("abc");
    type("abcß");
    await settle();
    expect(onCheck).toHaveBeenCalledTimes(1);
    const button = screen.getByText("Поставить надпись") as HTMLButtonElement;
    expect(screen.getByText(/В этом шрифте нет знаков:/)).toBeTruthy();
    expect(button.disabled).toBe(true);
    type("abc");
    expect(button.disabled).toBe(true); // until the check has answered
    await settle();
    expect(button.disabled).toBe(false);
    await act(async () => fireEvent.click(button));
    expect(props.onPlace).toHaveBeenCalledWith("abc", { name: "/f/latin.ttf", bytes: [1] }, 14, [20, 20, 20]);
    expect((screen.getByPlaceholderText("Что написать") as HTMLTextAreaElement).value).toBe("");
  });

  it("a Cyrillic text lists only Cyrillic fonts and lets a chosen Latin font go", () => {
    setup();
    fireEvent.change(screen.getByLabelText("Шрифт"), { target: { value: "/f/latin.ttf" } });
    type("Привет");
    const select = screen.getByLabelText("Шрифт") as HTMLSelectElement;
    expect([...select.options].map((o) => o.textContent)).toEqual(["Выберите шрифт", "DejaVu Sans"]);
    expect(select.value).toBe("");
  });

  it("a failed placing shows its message and keeps the text; the document's fonts are listed", async () => {
    setup({
      onPlace: vi.fn(async () => {
        throw new Error("пустая надпись");
      }),
    });
    fireEvent.change(screen.getByLabelText("Шрифт"), { target: { value: "/f/dejavu.ttf" } });
    type("Да");
    await settle();
    await act(async () => fireEvent.click(screen.getByText("Поставить надпись")));
    expect(screen.getByText("пустая надпись")).toBeTruthy();
    expect((screen.getByPlaceholderText("Что написать") as HTMLTextAreaElement).value).toBe("Да");
    expect(screen.getByText(/Times/).textContent).toContain("не внедрён");
  });

  it("a failure's line shown in the panel speaks the language chosen after it", async () => {
    const { inLanguage } = setup({
      onPlace: vi.fn(async () => {
        throw new SaidError(message("{title}. {hint}", { title: message("Так здесь нельзя", {}), hint: "шрифт" }));
      }),
    });
    fireEvent.change(screen.getByLabelText("Шрифт"), { target: { value: "/f/dejavu.ttf" } });
    type("Да");
    await settle();
    await act(async () => fireEvent.click(screen.getByText("Поставить надпись")));
    expect(document.querySelector(".warning")?.textContent).toBe("Так здесь нельзя. шрифт");
    inLanguage("en");
    expect(document.querySelector(".warning")?.textContent).toBe("That cannot be done here. шрифт");
  });
});
