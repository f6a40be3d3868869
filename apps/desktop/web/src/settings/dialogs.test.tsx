import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LangContext, translator } from "../i18n";
import { DialogOverlay } from "../kit";
import { SettingsDialog, type SettingsDialogProps } from "./SettingsDialog";
import { shortcutGroups } from "../frame/shortcuts";
import { ShortcutsDialog } from "./ShortcutsDialog";

afterEach(cleanup);

// Direct look-ups: role queries over a whole dialog are slow in jsdom.
const radio = (group: string, value: string) =>
  document.querySelector<HTMLInputElement>(`input[name="${group}"][value="${value}"]`)!;
const checkbox = (label: string) => screen.getByLabelText<HTMLInputElement>(label);
/** The dialog and its accessible name (the heading it is labelled by). */
const dialogNamed = () => {
  const dialog = document.querySelector<HTMLElement>("[role=dialog]")!;
  return { dialog, name: document.getElementById(dialog.getAttribute("aria-labelledby")!)?.textContent };
};
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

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
  it("shows the current choices and reports new ones", () => {
    const props = settingsProps();
    render(<SettingsDialog {...props} />);
    const { dialog, name } = dialogNamed();
    expect([name, dialog.getAttribute("aria-modal")]).toEqual(["Настройки", "true"]);
    expect(
      [...dialog.querySelectorAll("fieldset.settings-group > legend")].map((legend) => legend.textContent),
    ).toEqual(["Оформление", "Размер интерфейса", "Недавние документы", "Язык интерфейса"]);
    expect([radio("theme", "grey").checked, radio("density", "small").checked, radio("lang", "ru").checked]).toEqual([
      true,
      true,
      true,
    ]);
    expect(radio("lang", "ru").parentElement?.textContent).toBe("Русский");

    fireEvent.click(radio("theme", "system"));
    fireEvent.click(radio("density", "medium"));
    fireEvent.click(radio("lang", "en"));
    fireEvent.click(checkbox("Помнить открытые документы"));
    fireEvent.click(dialog.querySelector(".settings-close")!);
    expect(props.onTheme).toHaveBeenCalledWith("system");
    expect(props.onDensity).toHaveBeenCalledWith("medium");
    expect(props.onLang).toHaveBeenCalledWith("en");
    expect(props.onRememberRecent).toHaveBeenCalledWith(false);
    expect(props.onClose).toHaveBeenCalledOnce();
    expect(dialog.querySelector(".settings-close")?.getAttribute("aria-label")).toBe("Закрыть");
  });

  it("lists the themes in order under their names, and the download page without its scheme", () => {
    render(<SettingsDialog {...settingsProps({ version: "0.1.50" })} />);
    const themes = [...document.querySelectorAll("input[name=theme]")];
    expect(themes.map((input) => input.parentElement?.textContent)).toEqual([
      "Тёмная",
      "Серая",
      "Светлая",
      "Как в системе",
    ]);
    const about = document.querySelector(".settings-about")!;
    expect(about.querySelector("strong")?.textContent).toBe("TavorinPDF 0.1.50");
    const link = about.querySelector("a")!;
    expect(link.getAttribute("href")).toMatch(/^https:\/\//);
    expect(link.textContent).toBe(link.getAttribute("href")!.replace("https://", ""));
  });

  it("shows updates only when asked; installing at once is off while automatic updating is off", () => {
    const { rerender } = render(<SettingsDialog {...settingsProps()} />);
    expect(screen.queryByText("Обновления")).toBeNull();

    const onAutoUpdate = vi.fn();
    const onCheckUpdates = vi.fn();
    rerender(
      <SettingsDialog
        {...settingsProps({
          onAutoUpdate,
          onCheckUpdates,
          onAutoInstall: vi.fn(),
          autoUpdate: false,
          updateStatus: "Проверяю…",
        })}
      />,
    );
    expect(checkbox("Ставить сразу, не спрашивая").disabled).toBe(true);
    fireEvent.click(checkbox("Обновляться автоматически"));
    expect(onAutoUpdate).toHaveBeenCalledWith(true);
    fireEvent.click(button("Проверить сейчас"));
    expect(onCheckUpdates).toHaveBeenCalledOnce();
    expect(document.querySelector(".settings-check-status")?.textContent).toBe("Проверяю…");

    rerender(<SettingsDialog {...settingsProps({ onAutoUpdate, onCheckUpdates })} />);
    expect(checkbox("Обновляться автоматически").checked).toBe(true);
    expect(screen.queryByLabelText("Ставить сразу, не спрашивая")).toBeNull();
  });

  it("translates its texts but not the language names", () => {
    render(
      <LangContext.Provider value="en">
        <SettingsDialog {...settingsProps({ lang: "en" })} />
      </LangContext.Provider>,
    );
    expect([radio("lang", "ru").checked, radio("lang", "en").checked]).toEqual([false, true]);
    expect([radio("lang", "ru").parentElement?.textContent, radio("lang", "en").parentElement?.textContent]).toEqual([
      "Русский",
      "English",
    ]);
    expect(screen.queryByText("Оформление")).toBeNull();
  });
});

describe("ShortcutsDialog", () => {
  it("shows the Linux modifier and the key texts as written", () => {
    render(<ShortcutsDialog groups={shortcutGroups(translator("ru"), "Ctrl")} onClose={() => undefined} />);
    const { dialog, name } = dialogNamed();
    expect([name, dialog.className]).toEqual(["Клавиши", "settings shortcuts"]);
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
    expect(keys).toContain("Ctrl+Alt+U");
    expect(keys.some((key) => key?.includes("⌘"))).toBe(false);
    expect(keys).toHaveLength(22);
  });
});

describe("DialogOverlay", () => {
  it("takes the focus and closes on Escape pressed anywhere in it, the key going no further", () => {
    const onClose = vi.fn();
    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    render(
      <DialogOverlay onClose={onClose}>
        <SettingsDialog {...settingsProps()} />
      </DialogOverlay>,
    );
    const shade = document.querySelector<HTMLElement>(".settings-overlay")!;
    // The first control past the head takes the focus, not the shade: the ticked theme.
    expect(document.activeElement).toBe(radio("theme", settingsProps().theme));
    fireEvent.keyDown(radio("theme", "dark"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onWindowKey).not.toHaveBeenCalled();
    fireEvent.keyDown(shade, { key: "Enter" });
    expect(onClose).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", onWindowKey);
  });

  it("leaves an Escape that a field took for itself alone", () => {
    const onClose = vi.fn();
    render(
      <DialogOverlay onClose={onClose}>
        <input aria-label="поле" onKeyDown={(event) => event.key === "Escape" && event.preventDefault()} />
      </DialogOverlay>,
    );
    fireEvent.keyDown(screen.getByLabelText("поле"), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });

  it("keeps Tab inside, brings a focus that wandered out back, and gives it back to its opener on closing", () => {
    const opener = document.createElement("button");
    const outside = document.createElement("button");
    document.body.append(opener, outside);
    opener.focus();
    const onClose = vi.fn();
    const { unmount } = render(
      <DialogOverlay onClose={onClose}>
        <div role="dialog">
          <div className="settings-head">
            <button type="button">×</button>
          </div>
          <input aria-label="первое" />
          <button type="button" disabled>
            недоступно
          </button>
          <button type="button">последнее</button>
        </div>
      </DialogOverlay>,
    );
    const first = screen.getByLabelText("первое");
    const last = screen.getByText("последнее");
    const close = screen.getByText("×");
    expect(document.activeElement).toBe(first);
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
    // Escape still closes once something outside had taken the focus.
    outside.focus();
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
    outside.remove();
  });
});
