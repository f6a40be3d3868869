import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { LANGS, LangContext, detectLang, fill, parseLang, translator, useT, type LanguageInfo } from ".";

describe("translator", () => {
  it.each([
    ["en", "Страница", "Fit page"],
    ["en", "Отмена", "Cancel"],
    ["en", " и больше", " and more"],
    ["en", "и больше", "и больше"],
    ["en", "Такого текста в словаре нет", "Такого текста в словаре нет"],
    ["en", "", ""],
    ["en", "toString", "toString"],
    ["en", "constructor", "constructor"],
    ["en", "__proto__", "__proto__"],
    ["ru", "Страница", "Страница"],
    ["ru", "Пометка снята", "Пометка снята"],
  ] as const)("%s: %j shows %j", (lang, text, shown) => {
    expect(translator(lang)(text)).toBe(shown);
  });

  it("languages are Russian then English, under their short labels", () => {
    expect(LANGS).toEqual([
      { code: "ru", label: "Рус" },
      { code: "en", label: "Eng" },
    ]);
  });
});

describe("fill", () => {
  it.each([
    ["выделено {n}", { n: 3 }, "выделено 3"],
    ["выделено {n}", {}, "выделено {n}"],
    ["выделено {n}", { m: 3 }, "выделено {n}"],
    ["{n} из {n}", { n: 0 }, "0 из 0"],
    ["лист {номер} из {всего}", { всего: 5, номер: 1 }, "лист {номер} из {всего}"],
    ["{a_1}{B2}", { a_1: "x", B2: "y" }, "xy"],
    ["{} { n } {n", { n: 1 }, "{} { n } {n"],
    ["{a}{b}", { a: "{b}", b: "x" }, "{b}x"],
    ["{toString}", {}, "{toString}"],
    ["{size} МБ", { size: "1.5" }, "1.5 МБ"],
  ])("%j with %j gives %j", (text, values, filled) => {
    expect(fill(text, values)).toBe(filled);
  });

  it("translates first, then fills", () => {
    const t = translator("en");
    expect(fill(t("Сохранено: {pages} стр., {size}, за {ms} мс"), { pages: 12, size: "0.4 MB", ms: 85 })).toBe(
      "Saved: 12 pages, 0.4 MB, in 85 ms",
    );
    expect(fill(t("В документе «{name}» есть правки. Сохранить их перед закрытием?"), { name: "a.pdf" })).toBe(
      "The document “a.pdf” has changes. Save them before closing?",
    );
  });
});

describe("detectLang", () => {
  it.each<[string, LanguageInfo | null, "ru" | "en"]>([
    ["no navigator", null, "ru"],
    ["nothing reported", {}, "ru"],
    ["empty lists", { languages: [], language: "" }, "ru"],
    ["Russian of Russia", { languages: ["ru-RU", "en-US"] }, "ru"],
    ["upper-case tag", { languages: ["RU"] }, "ru"],
    ["Ukrainian", { languages: ["uk"] }, "en"],
    ["German", { languages: ["de-DE"] }, "en"],
    ["English first, Russian second", { languages: ["en-US", "ru"] }, "en"],
    ["only the single language", { language: "ru" }, "ru"],
    ["empty preference list, single language", { languages: [], language: "de" }, "en"],
    ["blank first preference", { languages: [""], language: "ru-RU" }, "ru"],
  ])("%s", (_, nav, lang) => {
    expect(detectLang(nav)).toBe(lang);
  });

  it("reads the page's navigator, and answers Russian without one", () => {
    try {
      vi.stubGlobal("navigator", { languages: ["uk-UA"], language: "uk-UA" });
      expect(detectLang()).toBe("en");
      vi.stubGlobal("navigator", undefined);
      expect(detectLang()).toBe("ru");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("parseLang", () => {
  it.each([
    ["ru", "ru"],
    ["en", "en"],
    ["EN", null],
    [" en", null],
    ["de", null],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%j reads as %j", (stored, lang) => {
    expect(parseLang(stored)).toBe(lang);
  });
});

describe("useT", () => {
  function Label() {
    const t = useT();
    return <span>{t("По ширине")}</span>;
  }

  it("follows the nearest language provider and is Russian outside any", () => {
    render(
      <>
        <Label />
        <LangContext.Provider value="en">
          <Label />
          <LangContext.Provider value="ru">
            <Label />
          </LangContext.Provider>
        </LangContext.Provider>
      </>,
    );
    expect(screen.getAllByText(/По ширине|Fit width/).map((node) => node.textContent)).toEqual([
      "По ширине",
      "Fit width",
      "По ширине",
    ]);
  });
});
