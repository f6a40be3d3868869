import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangContext } from "../i18n";
import { Icon } from "./Icon";
import { ICONS } from "./icons";
import { SettingsDialog, type SettingsDialogProps } from "./SettingsDialog";
import { ShortcutsDialog } from "./ShortcutsDialog";

afterEach(cleanup);

const settingsProps = (more: Partial<SettingsDialogProps> = {}): SettingsDialogProps => ({
  theme: "grey",
  onTheme: vi.fn(),
  density: "small",
  onDensity: vi.fn(),
  rememberRecent: true,
  onRememberRecent: vi.fn(),
  lang: "ru",
  onLang: vi.fn(),
  onClose: vi.fn(),
  ...more,
});

describe("SettingsDialog", () => {
  it("shows the current choices and reports new ones", async () => {
    const props = settingsProps();
    render(<SettingsDialog {...props} />);
    const dialog = screen.getByRole("dialog", { name: "Настройки" });
    expect(within(dialog).getAllByRole("group").map((group) => group.querySelector("legend")?.textContent)).toEqual([
      "Оформление",
      "Размер интерфейса",
      "Недавние документы",
      "Язык интерфейса",
    ]);
    expect((screen.getByRole("radio", { name: "Серая" }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole("radio", { name: "Маленький" }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole("radio", { name: "Русский" }) as HTMLInputElement).checked).toBe(true);

    await userEvent.click(screen.getByRole("radio", { name: "Как в системе" }));
    await userEvent.click(screen.getByRole("radio", { name: "Средний" }));
    await userEvent.click(screen.getByRole("radio", { name: "English" }));
    await userEvent.click(screen.getByRole("checkbox", { name: "Помнить открытые документы" }));
    await userEvent.click(screen.getByRole("button", { name: "Закрыть" }));
    expect(props.onTheme).toHaveBeenCalledWith("system");
    expect(props.onDensity).toHaveBeenCalledWith("medium");
    expect(props.onLang).toHaveBeenCalledWith("en");
    expect(props.onRememberRecent).toHaveBeenCalledWith(false);
    expect(props.onClose).toHaveBeenCalledOnce();
  });

  it("lists the themes in order under their names, and the download page without its scheme", () => {
    render(<SettingsDialog {...settingsProps({ version: "0.1.50" })} />);
    const themes = screen.getAllByRole("radio").filter((radio) => radio.getAttribute("name") === "theme");
    expect(themes.map((radio) => radio.parentElement?.textContent)).toEqual(["Тёмная", "Серая", "Светлая", "Как в системе"]);
    const about = document.querySelector(".settings-about")!;
    expect(about.querySelector("strong")?.textContent).toBe("TavorinPDF 0.1.50");
    const link = within(about as HTMLElement).getByRole("link");
    expect(link.getAttribute("href")).toMatch(/^https:\/\//);
    expect(link.textContent).toBe(link.getAttribute("href")!.replace("https://", ""));
  });

  it("shows updates only when asked; installing at once is off while automatic updating is off", async () => {
    const { rerender } = render(<SettingsDialog {...settingsProps()} />);
    expect(screen.queryByText("Обновления")).toBeNull();

    const onAutoUpdate = vi.fn();
    const onCheckUpdates = vi.fn();
    rerender(
      <SettingsDialog
        {...settingsProps({ onAutoUpdate, onCheckUpdates, onAutoInstall: vi.fn(), autoUpdate: false, updateStatus: "Проверяю…" })}
      />,
    );
    expect((screen.getByRole("checkbox", { name: "Ставить сразу, не спрашивая" }) as HTMLInputElement).disabled).toBe(true);
    await userEvent.click(screen.getByRole("checkbox", { name: "Обновляться автоматически" }));
    expect(onAutoUpdate).toHaveBeenCalledWith(true);
    await userEvent.click(screen.getByRole("button", { name: "Проверить сейчас" }));
    expect(onCheckUpdates).toHaveBeenCalledOnce();
    expect(document.querySelector(".settings-check-status")?.textContent).toBe("Проверяю…");

    rerender(<SettingsDialog {...settingsProps({ onAutoUpdate, onCheckUpdates })} />);
    expect((screen.getByRole("checkbox", { name: "Обновляться автоматически" }) as HTMLInputElement).checked).toBe(true);
    expect(screen.queryByRole("checkbox", { name: "Ставить сразу, не спрашивая" })).toBeNull();
  });

  it("translates its texts but not the language names", () => {
    render(
      <LangContext.Provider value="en">
        <SettingsDialog {...settingsProps({ lang: "en" })} />
      </LangContext.Provider>,
    );
    expect((screen.getByRole("radio", { name: "Русский" }) as HTMLInputElement).checked).toBe(false);
    expect((screen.getByRole("radio", { name: "English" }) as HTMLInputElement).checked).toBe(true);
    expect(screen.queryByText("Оформление")).toBeNull();
  });
});

describe("ShortcutsDialog", () => {
  it("shows the Linux modifier and the key texts as written", () => {
    render(<ShortcutsDialog onClose={() => undefined} />);
    expect(screen.getByRole("dialog", { name: "Клавиши" }).className).toBe("settings shortcuts");
    const groups = document.querySelectorAll(".shortcuts-group");
    expect([...groups].map((group) => group.querySelector("h3")?.textContent)).toEqual([
      "Чтение",
      "Поиск",
      "Работа с документом",
      "Пометки и правка",
    ]);
    const keys = [...document.querySelectorAll("kbd")].map((key) => key.textContent);
    expect(keys).toContain("Ctrl + колесо");
    expect(keys).toContain("Ctrl+Shift+Z");
    expect(keys).toContain("+  −");
    expect(keys.some((key) => key?.includes("⌘"))).toBe(false);
    expect(keys).toHaveLength(21);
  });
});

describe("Icon", () => {
  it("holds the 43 named drawings", () => {
    expect(Object.keys(ICONS)).toHaveLength(43);
  });

  it("draws a hidden, unfocusable line image of the given size", () => {
    const { container } = render(<Icon name="save" size={14} />);
    const svg = container.querySelector("svg")!;
    expect(svg.getAttribute("class")).toBe("icon-svg");
    expect(svg.getAttribute("width")).toBe("14");
    expect(svg.getAttribute("viewBox")).toBe("0 0 24 24");
    expect(svg.getAttribute("fill")).toBe("none");
    expect(svg.getAttribute("stroke")).toBe("currentColor");
    expect(svg.getAttribute("stroke-width")).toBe("1.6");
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("focusable")).toBe("false");
    expect(svg.querySelectorAll("path").length).toBeGreaterThan(0);
  });
});
